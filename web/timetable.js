// web/timetable.js: the post's timetable of a converted file, as a table in
// the page: all its trains, or its departures alone as the yellow poster of
// a station, by hour; printed on A4 as a poster. The core gives the trains
// in order of their time at the post (web/page_check.cc).
'use strict';
const Timetable = (() => {
  const {element, fill} = mirtalon;

  // Rows put in the table at once; the others follow, some at a time, once
  // the first are shown: a long table takes a while to lay out.
  const kFirstRows = 100;
  const kLaterRows = 400;

  const kTexts = {
    pl: {
      open: 'Pokaż rozkład',
      close: 'Zamknij rozkład',
      all: 'Wszystkie pociągi',
      departures: 'Tylko odjazdy',
      print: 'Drukuj',
      title: 'Rozkład jazdy: %1',
      noPost: 'posterunek bez nazwy',
      date: 'Data: %1',
      author: 'Autor: %1',
      limit: 'Plik ma %1 pociągów; tabela pokazuje pierwsze %2 według godziny.',
      none: 'W pliku nie ma pociągów.',
      noDepartures: 'Żaden pociąg nie odjeżdża z posterunku.',
      caption: 'Pociągi na posterunku %1',
      captionDepartures: 'Odjazdy z posterunku %1',
      scroll: 'Tabela rozkładu',
      failed: 'Nie udało się przeczytać pliku ponownie.',
      hour: 'Godzina %1',
      columns: {
        arrival: 'Przyjazd', departure: 'Odjazd', number: 'Pociąg',
        category: 'Kategoria, przewoźnik', name: 'Nazwa',
        from: 'Skąd (odjazd)', to: 'Dokąd (przyjazd)',
        route: 'Relacja', track: 'Tor', days: 'Dni kursowania',
        direction: 'Kierunek, przez',
      },
      colour: 'kolor %1',
      via: 'przez %1',
    },
    en: {
      open: 'Show timetable',
      close: 'Close timetable',
      all: 'All trains',
      departures: 'Departures only',
      print: 'Print',
      title: 'Timetable: %1',
      noPost: 'post without a name',
      date: 'Date: %1',
      author: 'Author: %1',
      limit: 'The file holds %1 trains; the table shows the first %2 by time.',
      none: 'The file holds no trains.',
      noDepartures: 'No train departs from the post.',
      caption: 'Trains at %1',
      captionDepartures: 'Departures from %1',
      scroll: 'Timetable',
      failed: 'The file could not be read again.',
      hour: 'Hour %1',
      columns: {
        arrival: 'Arrival', departure: 'Departure', number: 'Train',
        category: 'Category, carrier', name: 'Name',
        from: 'From (departure)', to: 'To (arrival)',
        route: 'Route', track: 'Track', days: 'Days',
        direction: 'Destination, via',
      },
      colour: 'colour %1',
      via: 'via %1',
    },
  };

  // A time as the table shows it: hours and minutes, its seconds only when
  // they are not ":00"; any other text as written.
  function shownTime(time) {
    return /^\d{1,2}:[0-5]\d:00$/.test(time) ? time.slice(0, -3) : time;
  }

  function colourText(colour) {
    const red = colour & 255;
    const green = (colour >> 8) & 255;
    const blue = (colour >> 16) & 255;
    return `rgb(${red}, ${green}, ${blue})`;
  }

  // Where and when: a station with its time, either may be empty.
  function stop(station, time) {
    return [station, shownTime(time)].filter((s) => s !== '').join(' ');
  }

  function route(train) {
    return [train.first, train.last].filter((s) => s !== '').join(' – ');
  }

  function category(train) {
    return [train.category, train.carrier].filter((s) => s !== '').join(', ');
  }

  // The head of the table, its columns given widths by their classes.
  function headRow(table, keys, t) {
    const columns = element('colgroup', '', table);
    for (const key of keys) element('col', 'column-' + key, columns);
    const row = element('tr', '', element('thead', '', table));
    for (const key of keys) {
      element('th', '', row, t.columns[key]).scope = 'col';
    }
  }

  // The number cell, which heads its row: the train's colour as a swatch.
  function numberCell(row, train, t) {
    const cell = element('th', 'number', row);
    cell.scope = 'row';
    const swatch = element('span', 'swatch', cell);
    swatch.style.backgroundColor = colourText(train.colour);
    swatch.setAttribute('role', 'img');
    swatch.setAttribute('aria-label', fill(t.colour, colourText(train.colour)));
    cell.appendChild(document.createTextNode(train.number));
  }

  function allTable(data, t) {
    const table = element('table', 'trains');
    element('caption', '', table, fill(t.caption, data.post || t.noPost));
    headRow(table, ['arrival', 'departure', 'number', 'category', 'name',
      'from', 'to', 'route', 'track', 'days'], t);
    const body = element('tbody', '', table);
    for (const train of data.trains) {
      const row = element('tr', '', body);
      element('td', 'time', row, shownTime(train.arrival));
      element('td', 'time', row, shownTime(train.departure));
      numberCell(row, train, t);
      element('td', 'text', row, category(train));
      element('td', 'text', row, train.name);
      element('td', 'text', row, stop(train.from, train.fromDeparture));
      element('td', 'text', row, stop(train.to, train.toArrival));
      element('td', 'text', row, route(train));
      element('td', '', row, train.track);
      element('td', '', row, train.days);
    }
    return table;
  }

  // The poster: the trains that depart from the post, by hour; each hour a
  // group of rows of its own, kept on one printed page where it fits.
  function departuresTable(data, t) {
    const table = element('table', 'trains departures');
    element('caption', '', table,
      fill(t.captionDepartures, data.post || t.noPost));
    const keys = ['departure', 'number', 'category', 'name', 'direction',
      'track', 'days'];
    headRow(table, keys, t);
    let body = null;
    let hour = null;
    for (const train of data.trains) {
      // Its time at the post is then its departure's.
      if (!train.departs) continue;
      const trainHour = Math.floor(train.minutes / 60);
      if (trainHour !== hour) {
        hour = trainHour;
        body = element('tbody', '', table);
        const cell = element('th', 'hour', element('tr', '', body),
          String(hour));
        cell.scope = 'rowgroup';
        cell.colSpan = keys.length;
        cell.setAttribute('aria-label', fill(t.hour, hour));
      }
      const row = element('tr', '', body);
      element('td', 'time', row, shownTime(train.departure));
      numberCell(row, train, t);
      element('td', 'text', row, category(train));
      element('td', 'text', row, train.name);
      const direction = element('td', 'text', row);
      element('strong', '', direction, train.last);
      if (train.to !== '' && train.to !== train.last) {
        direction.appendChild(document.createTextNode(
          (train.last === '' ? '' : ', ') + fill(t.via, train.to)));
      }
      element('td', '', row, train.track);
      element('td', '', row, train.days);
    }
    return body === null ? null : table;
  }

  // What each open timetable shows, to show it again in the other
  // language or view.
  const shown = new WeakMap();

  // Takes the rows of \a table after the first kFirstRows out, and puts
  // them back kLaterRows at a time, a frame after another; then marks
  // \a box complete, unless it was drawn anew meanwhile (\a what's round).
  function fillLater(box, table, what) {
    const later = [...table.querySelectorAll('tbody > tr')].slice(kFirstRows)
      .map((row) => [row.parentNode, row]);
    for (const [, row] of later) row.remove();
    const round = what.round;
    const step = (at) => {
      if (what.round !== round) return;
      for (const [body, row] of later.slice(at, at + kLaterRows)) {
        body.appendChild(row);
      }
      if (at + kLaterRows < later.length) {
        requestAnimationFrame(() => setTimeout(() => step(at + kLaterRows)));
      } else {
        box.dataset.complete = 'true';
      }
    };
    if (later.length === 0) {
      box.dataset.complete = 'true';
    } else {
      requestAnimationFrame(() => setTimeout(() => step(0)));
    }
    // A print takes every row.
    what.finish = () => {
      if (what.round !== round || box.dataset.complete) return;
      ++what.round;
      for (const [body, row] of later) {
        if (!row.parentNode) body.appendChild(row);
      }
      box.dataset.complete = 'true';
    };
  }

  function render(box) {
    const what = shown.get(box);
    const t = kTexts[what.language];
    const data = what.data;
    box.lang = what.language;
    box.replaceChildren();
    ++what.round;
    delete box.dataset.complete;
    const heading = element('h2', 'timetable-title', box,
      fill(t.title, data.post || t.noPost));
    heading.tabIndex = -1;
    const facts = [];
    const date = data.date || data.year;
    if (date) facts.push(fill(t.date, date));
    if (data.author) facts.push(fill(t.author, data.author));
    if (facts.length > 0) element('p', 'timetable-facts', box, facts.join(' · '));
    if (data.description) element('p', 'timetable-facts', box, data.description);
    if (data.count > data.trains.length) {
      element('p', 'timetable-note', box,
        fill(t.limit, data.count, data.trains.length));
    }
    const controls = element('div', 'timetable-controls', box);
    for (const view of ['all', 'departures']) {
      const button = element('button', 'view', controls, t[view]);
      button.type = 'button';
      button.dataset.view = view;
      button.setAttribute('aria-pressed', String(what.view === view));
      button.addEventListener('click', () => {
        what.view = view;
        render(box);
        box.querySelector(`button[data-view="${view}"]`).focus();
      });
    }
    const print = element('button', 'print', controls, t.print);
    print.type = 'button';
    print.addEventListener('click', () => window.print());
    const close = element('button', 'close', controls, t.close);
    close.type = 'button';
    close.addEventListener('click', () => what.close());

    const table = data.trains.length === 0 ? null :
      what.view === 'all' ? allTable(data, t) : departuresTable(data, t);
    if (table === null) {
      element('p', 'timetable-note', box,
        data.trains.length === 0 ? t.none : t.noDepartures);
      box.dataset.complete = 'true';
      return;
    }
    // At the width of a phone the table scrolls within itself.
    const scroll = element('div', 'table-scroll', box);
    scroll.tabIndex = 0;
    scroll.setAttribute('role', 'region');
    scroll.setAttribute('aria-label', t.scroll);
    scroll.appendChild(table);
    fillLater(box, table, what);
  }

  // The ancestors of the open timetable are marked, so that the print
  // shows it alone.
  function markPath(box, on) {
    document.body.classList.toggle('has-timetable', on);
    for (let node = box.parentElement; node && node !== document.body;
      node = node.parentElement) {
      node.classList.toggle('holds-timetable', on);
    }
  }

  let open = null;  // the one timetable open
  window.addEventListener('beforeprint', () => {
    if (open !== null && open.finish) open.finish();
  });

  return {
    texts: kTexts,

    // Opens the timetable \a data (as the core gives it) after \a anchor in
    // \a language; the one open before closes. \a onClose is called when
    // it closes. Returns its element.
    show(anchor, data, language, onClose) {
      if (open !== null) open.close();
      const box = document.createElement('section');
      box.className = 'timetable';
      anchor.after(box);
      const what = {data, language, view: 'all', close: null, round: 0,
        finish: null};
      what.close = () => {
        markPath(box, false);
        box.remove();
        shown.delete(box);
        if (open === what) open = null;
        if (onClose) onClose();
      };
      shown.set(box, what);
      open = what;
      render(box);
      markPath(box, true);
      box.querySelector('.timetable-title').focus();
      return box;
    },

    // A note in place of a timetable that could not be read.
    failed(anchor, language) {
      const note = element('p', 'note timetable-failed');
      note.textContent = kTexts[language].failed;
      anchor.after(note);
    },

    relabel(language) {
      for (const box of document.querySelectorAll('.timetable')) {
        const what = shown.get(box);
        if (!what) continue;
        what.language = language;
        render(box);
      }
    },
  };
})();

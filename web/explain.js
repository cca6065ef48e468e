// web/explain.js: the page's own words under a report of the program, in
// Polish or English: which line, what is wrong and what would be right,
// with the bad line shown beneath and the bad or missing place marked. The
// core finds every bad line of a file (web/page_check.cc); the program's
// lines themselves are shown as it prints them, apart from these.
'use strict';
const Explain = (() => {
  const {element, fill} = mirtalon;

  // What the converter reads at each index of a train line: the field, and
  // what it holds (in Polish in the genitive, after "brakuje ...").
  const kTrainFields = {
    0: ['TORY', 'torów szlaku', 'the line\'s tracks'],
    1: ['BSZL', 'znacznika 0/1', 'a 0/1 flag'],
    2: ['DNI', 'dni kursowania', 'the days of running'],
    3: ['ODJR', 'wartości', 'a value'],
    4: ['VWYJ', 'prędkości wyjazdu', 'the speed on leaving'],
    5: ['PP', 'wartości', 'a value'],
    6: ['POM', 'wartości', 'a value'],
    7: ['POP', 'wartości', 'a value'],
    8: ['OPMMAX', 'prędkości maksymalnej', 'the top speed'],
    9: ['OPPMAX', 'prędkości maksymalnej', 'the top speed'],
    10: ['NUMER', 'numeru pociągu', 'the train\'s number'],
    11: ['HIER', 'priorytetu pociągu', 'the train\'s priority'],
    12: ['NUMER_POPRZ', 'numeru poprzedniego pociągu',
      'the number of the train before'],
    13: ['ZWLOKA_POPRZ', 'czasu przejścia z poprzedniego pociągu',
      'the time to change from the train before'],
    15: ['ZESTAW', 'składu pociągu', 'the train\'s consist'],
    16: ['STOPS', 'wartości', 'a value'],
    17: ['WAIT4', 'wartości', 'a value'],
    18: ['ODJ', 'godziny odjazdu z posterunku', 'the departure from the post'],
    21: ['OPIS', 'opisu pociągu', 'the train\'s description'],
    23: ['NAZWA', 'nazwy pociągu', 'the train\'s name'],
    24: ['JAZDAZ', 'stacji, z której pociąg przyjeżdża',
      'the station the train comes from'],
    25: ['JAZDADO', 'stacji, do której pociąg jedzie',
      'the station the train goes to'],
    26: ['AZN', 'wartości', 'a value'],
    27: ['SYGNWJ', 'sygnału wjazdowego', 'the entry signal'],
    28: ['KOLOR', 'koloru pociągu', 'the train\'s colour'],
    29: ['RODZAJ', 'kategorii i przewoźnika', 'the category and carrier'],
    30: ['ODJS', 'godziny odjazdu z poprzedniej stacji',
      'the departure from the station before'],
    31: ['PRZYJ', 'godziny przyjazdu na posterunek', 'the arrival at the post'],
    32: ['TORSTC', 'toru na posterunku', 'the track at the post'],
    33: ['PRZYJS', 'godziny przyjazdu na następną stację',
      'the arrival at the next station'],
    34: ['STCPOCZ', 'stacji początkowej', 'the first station'],
    35: ['STCKONC', 'stacji końcowej', 'the last station'],
    36: ['KURS', 'wartości', 'a value'],
    37: ['INFO', 'informacji dodatkowej', 'the extra information'],
    38: ['TABELA', 'znacznika 0/1', 'a 0/1 flag'],
    39: ['SEPE', 'znacznika 0/1', 'a 0/1 flag'],
    40: ['LADUNEK', 'ładunku', 'the load'],
    41: ['UWAGIEKSP', 'uwag eksploatacyjnych', 'the operating remarks'],
    42: ['TYPPOC', 'typu pociągu', 'the train\'s type'],
    43: ['RODZAJRJ', 'rodzaju w rozkładzie jazdy', 'the kind in the timetable'],
    44: ['PPSK', 'wartości', 'a value'],
    45: ['PTWR', 'wartości', 'a value'],
    46: ['ROZL', 'znacznika 0/1', 'a 0/1 flag'],
  };
  // The header line's values after "info".
  const kHeaderFields = {
    1: ['nazwy posterunku', 'the post\'s name'],
    2: ['daty rozkładu (dd.mm.rrrr albo rok)',
      'the timetable\'s date (dd.mm.yyyy or a year)'],
    3: ['autora', 'the author'],
    4: ['opisu', 'the description'],
  };
  // The two integer columns: what they hold, and a right value.
  const kIntegers = {
    11: ['priorytet pociągu', 'the train\'s priority', '0', '0'],
    28: ['kolor pociągu', 'the train\'s colour', '255 albo $FF0000',
      '255 or $FF0000'],
  };

  const kTexts = {
    pl: {
      line: 'Wiersz %s: ',
      values: (n) => (n === 1 ? '1 wartość' : n + ' wartości'),
      train: 'za mało wartości. Ten wiersz ma %s, a wiersz pociągu ' +
        'potrzebuje co najmniej 47. Program czyta wartości po kolei ' +
        '(niektóre pomija) i zgłasza pierwszą brakującą, którą czyta: ',
      header: 'za mało wartości w wierszu nagłówka (tym, który zaczyna się ' +
        'od info). Ma %s, a potrzebuje 5: info, nazwę posterunku, datę, ' +
        'autora i opis. ',
      missing: 'brakuje wartości nr %1 (w raporcie %2): %3.',
      missingHeader: 'Brakuje wartości nr %1 (w raporcie %2): %3.',
      field: '%1 (pole %2)',
      plainField: 'pola %2',
      addValues: ' Dopisz brakujące wartości; pustą wartość zapisz jako none.',
      addHeader: ' Pustą wartość zapisz jako none.',
      integer: 'wartość „%1” w kolumnie nr %2 (licząc od 0: %3) nie jest ' +
        'liczbą całkowitą, a to %4 (pole %5). Wpisz liczbę całkowitą, ' +
        'np. %6; none nie jest tu dozwolone.',
      read: 'Nie udało się przeczytać pliku do końca: przeglądarka nie mogła ' +
        'go odczytać albo plik zmienił się w trakcie czytania. Zamknij ' +
        'program, który go zapisuje, i wybierz plik jeszcze raz.',
      tooLong: 'Nazwa pliku wynikowego „%1” jest za długa, by go zapisać. ' +
        'Skróć nazwę pliku .roz i wybierz go jeszcze raz.',
      exists: 'Plik „%1” zapisano już w tym przebiegu z innego pliku o tej ' +
        'samej nazwie; program go nie nadpisuje. Zmień nazwę jednego ' +
        'z plików.',
      count: 'Błędne wiersze w pliku: %1.',
      more: 'Pozostałe błędne wiersze, niepokazane: %1.',
      incomplete: 'Dalszej części pliku nie udało się sprawdzić: nie dało ' +
        'się jej przeczytać.',
      missingMark: '[brak]',
      excerpt: 'Wiersz %1',
    },
    en: {
      line: 'Line %s: ',
      values: (n) => (n === 1 ? '1 value' : n + ' values'),
      train: 'too few values. This line has %s; a train line needs at ' +
        'least 47. The program reads the values in order (skipping some) ' +
        'and reports the first missing one it reads: ',
      header: 'too few values in the header line (the one that begins ' +
        'with info). It has %s; it needs 5: info, the post\'s name, the ' +
        'date, the author and the description. ',
      missing: 'value no. %1 (%2 in the report) is missing: %3.',
      missingHeader: 'Value no. %1 (%2 in the report) is missing: %3.',
      field: '%1 (field %2)',
      plainField: 'field %2',
      addValues: ' Add the missing values; write none for an empty value.',
      addHeader: ' Write none for an empty value.',
      integer: 'the value “%1” in column no. %2 (%3 counting from 0) is ' +
        'not an integer, and it is %4 (field %5). Write an integer, such ' +
        'as %6; none is not allowed here.',
      read: 'The file could not be read to its end: the browser could not ' +
        'read it, or it changed while it was read. Close the program that ' +
        'writes it and choose the file again.',
      tooLong: 'The output\'s name “%1” is too long to save. Shorten the ' +
        '.roz file\'s name and choose it again.',
      exists: 'A file “%1” was saved in this run already, from another ' +
        'file of the same name; the program does not overwrite it. Rename ' +
        'one of the files.',
      count: 'Bad lines in the file: %1.',
      more: 'Further bad lines, not shown: %1.',
      incomplete: 'The rest of the file could not be checked: it could not ' +
        'be read.',
      missingMark: '[missing]',
      excerpt: 'Line %1',
    },
  };

  // The explanation of one bad line, as one paragraph of text.
  function faultText(fault, language) {
    const t = kTexts[language];
    const pl = language === 'pl';
    const head = t.line.replace('%s', fault.line);
    if (fault.kind === 'EConvertError') {
      const [plWhat, enWhat, plRight, enRight] = kIntegers[fault.index];
      return head + fill(t.integer, fault.value || fault.message.slice(1,
        fault.message.lastIndexOf('"')), fault.index + 1, fault.index,
      pl ? plWhat : enWhat, kTrainFields[fault.index][0],
      pl ? plRight : enRight);
    }
    const values = t.values(fault.values);
    if (fault.header) {
      const [plWhat, enWhat] = kHeaderFields[fault.index];
      return head + t.header.replace('%s', values) +
        fill(t.missingHeader, fault.index + 1, fault.index,
          pl ? plWhat : enWhat) + t.addHeader;
    }
    const [name, plWhat, enWhat] = kTrainFields[fault.index];
    const what = pl ? plWhat : enWhat;
    const field = what === 'wartości' || what === 'a value' ?
      fill(t.plainField, what, name) : fill(t.field, what, name);
    return head + t.train.replace('%s', values) +
      fill(t.missing, fault.index + 1, fault.index, field) + t.addValues;
  }

  // The explanation of a report that names no line: its kind and message
  // as the program writes them; null when the page has none for it.
  function reportText(kind, message, language) {
    const t = kTexts[language];
    if (kind === 'EReadError') return t.read;
    const created = /^Unable to create file "(.*)": (.*)$/.exec(message);
    if (kind === 'EFCreateError' && created) {
      if (created[2] === 'File name too long') return fill(t.tooLong, created[1]);
      if (created[2] === 'File exists') return fill(t.exists, created[1]);
    }
    return null;
  }

  // The bad line beneath its explanation: its first characters, the bad
  // value or the missing place marked.
  function excerpt(fault, language, parent) {
    const t = kTexts[language];
    const block = element('pre', 'excerpt', parent);
    block.setAttribute('aria-label', fill(t.excerpt, fault.line));
    block.appendChild(document.createTextNode(fault.before));
    if (fault.value) {
      element('mark', '', block, fault.value);
    } else if (!fault.cut || fault.after) {
      element('mark', 'missing', block, t.missingMark);
    }
    block.appendChild(document.createTextNode(fault.after + (fault.cut ? '…' : '')));
  }

  // What each list of explanations shows, to show it again in the other
  // language.
  const shown = new WeakMap();

  function render(box) {
    const what = shown.get(box);
    const language = what.language;
    const t = kTexts[language];
    box.replaceChildren();
    box.lang = language;
    if (what.report) {
      element('p', 'explanation', box, what.report);
      return;
    }
    const total = what.faults.length + what.more;
    if (total > 1) element('p', 'count', box, fill(t.count, total));
    for (const fault of what.faults) {
      const item = element('div', 'fault', box);
      element('p', 'explanation', item, faultText(fault, language));
      excerpt(fault, language, item);
    }
    if (what.more > 0) element('p', 'more', box, fill(t.more, what.more));
    if (!what.complete) element('p', 'more', box, t.incomplete);
  }

  return {
    faultText: faultText,
    reportText: reportText,

    // A list of explanations in \a parent, in \a language: of the bad lines
    // \a faults (as the core gives them), \a more not given and whether the
    // check reached the end of the file; or, without faults, of the report
    // \a kind and \a message. Null when there is nothing to explain.
    show(parent, language, {faults = [], more = 0, complete = true,
      kind = '', message = ''}) {
      let report = null;
      if (faults.length === 0) {
        report = reportText(kind, message, language);
        if (report === null) return null;
      }
      const box = element('div', 'explanations', parent);
      box.setAttribute('role', 'note');
      shown.set(box, {faults, more, complete, kind, message, report,
        language});
      render(box);
      return box;
    },

    // Shows every list of explanations in \a language.
    relabel(language) {
      for (const box of document.querySelectorAll('.explanations')) {
        const what = shown.get(box);
        if (!what) continue;
        what.language = language;
        if (what.report !== null) {
          what.report = reportText(what.kind, what.message, language);
        }
        render(box);
      }
    },
  };
})();

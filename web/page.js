// web/page.js: the page's own script. It takes the files the user drops or
// picks, hands them one at a time to the worker (web/worker.js, made from
// the page's text into a blob), and shows for each the program's lines and
// a link that saves the SRJ file; then the program's closing line and, for
// two or more converted files, a link that saves them all in srj.zip.
'use strict';
(() => {
  // Files larger than this show a progress bar and a cancel button.
  const kLargeFile = 5e6;
  // Bytes of a file sent to the worker at a time, and how many such pieces
  // may be on their way at once.
  const kFeedPiece = 4 << 20;
  const kFeedPieces = 4;

  // The page's own texts; the program's lines are shown as it prints them.
  const kTexts = {
    pl: {
      title: 'mirtalon: pliki ROZ na SRJ',
      heading: 'Zamiana rozkładów jazdy ROZ na SRJ',
      lead: 'Pliki .roz zamieniają się w pliki .srj tu, w przeglądarce: ' +
        'bajt w bajt tak samo jak w programie mirtalon.',
      drop: 'Upuść tu pliki .roz albo folder',
      pick: 'lub naciśnij, aby wybrać pliki',
      save: 'Zapisz %s',
      zip: 'Zapisz wszystkie w srj.zip',
      cancel: 'Anuluj',
      cancelled: 'anulowano: %s',
      progress: 'Postęp konwersji pliku %s',
      empty: 'W upuszczonym folderze nie ma plików .roz.',
      broken: 'Błąd strony: konwersja przerwana.',
      other: 'English',
      version: 'mirtalon %s',
      privacy: 'Nic nie opuszcza Twojego komputera: pliki są czytane ' +
        'i zapisywane tylko w tej przeglądarce.',
      licence: 'Licencja MIT',
      notices: 'Składniki strony i ich licencje',
    },
    en: {
      title: 'mirtalon: ROZ files to SRJ',
      heading: 'Convert ROZ timetables to SRJ',
      lead: 'Your .roz files become .srj files here, in the browser: ' +
        'byte for byte as the mirtalon program writes them.',
      drop: 'Drop .roz files or a folder here',
      pick: 'or press to choose files',
      save: 'Save %s',
      zip: 'Save all in srj.zip',
      cancel: 'Cancel',
      cancelled: 'cancelled: %s',
      progress: 'Progress of %s',
      empty: 'The dropped folder holds no .roz files.',
      broken: 'Page error: the conversion stopped.',
      other: 'Polski',
      version: 'mirtalon %s',
      privacy: 'Nothing leaves your computer: the files are read and ' +
        'saved in this browser only.',
      licence: 'MIT licence',
      notices: 'What the page contains, and its licences',
    },
  };
  let language = /^pl\b/i.test(navigator.language || '') ? 'pl' : 'en';

  // Sets the text of \a element from key \a key (and its argument).
  function setText(element, key, argument) {
    element.dataset.text = key;
    if (argument !== undefined) element.dataset.argument = argument;
    element.textContent = kTexts[language][key].replace(
      '%s', element.dataset.argument || '');
  }

  function showLanguage() {
    document.documentElement.lang = language;
    document.title = kTexts[language].title;
    for (const element of document.querySelectorAll('[data-text]')) {
      setText(element, element.dataset.text);
    }
    for (const bar of document.querySelectorAll('progress')) {
      bar.setAttribute('aria-label', kTexts[language].progress.replace(
        '%s', bar.dataset.argument));
    }
    const other = language === 'pl' ? 'en' : 'pl';
    document.getElementById('language').lang = other;
  }

  // Violations of the page's policy, its worker's too, are written down
  // where a test finds them: some drivers show no log of the browser's.
  function noteViolation(text) {
    const root = document.documentElement;
    root.dataset.violations = (root.dataset.violations || '') + text + '\n';
  }
  document.addEventListener('securitypolicyviolation', (event) => {
    noteViolation(event.violatedDirective + ' ' + event.blockedURI);
  });

  const results = document.getElementById('results');
  const drop = document.getElementById('drop');
  const pick = document.getElementById('pick');

  function element(tag, className, parent) {
    const made = document.createElement(tag);
    if (className) made.className = className;
    if (parent) parent.appendChild(made);
    return made;
  }

  // The worker, made anew after a cancel; replies go to onReply.
  let worker = null;
  let onReply = null;
  function startWorker() {
    const text = document.getElementById('worker-source').textContent;
    const url = URL.createObjectURL(new Blob([text], {type: 'text/javascript'}));
    // Tests open the page as mirtalon.html#no-read-ahead to have the file
    // read as browsers without WebAssembly's promise integration read it.
    worker = new Worker(url, {
      name: location.hash === '#no-read-ahead' ? 'no-read-ahead' : 'mirtalon',
    });
    URL.revokeObjectURL(url);
    worker.onmessage = (event) => {
      if (event.data.type === 'violation') noteViolation(event.data.text);
      else if (event.data.type !== 'ready' && onReply) onReply(event.data);
    };
    worker.onerror = (event) => {
      event.preventDefault();
      if (onReply) onReply({type: 'broken'});
    };
  }

  // Sends \a message; \a handle gets every reply until it returns true.
  function ask(message, handle) {
    return new Promise((resolve) => {
      onReply = (reply) => {
        if (reply.type === 'broken') {
          onReply = null;
          worker.terminate();
          startWorker();
          resolve({broken: true});
        } else if (handle(reply)) {
          onReply = null;
          resolve(reply);
        }
      };
      worker.postMessage(message);
    });
  }

  function showLine(lines, text) {
    element('div', 'line', lines).textContent = text;
  }

  function saveLink(parent, name, blob, key) {
    const link = element('a', 'save', parent);
    link.download = name;
    link.href = URL.createObjectURL(blob);
    setText(link, key, name);
    return link;
  }

  // Buffers for pieces of a file, kept from one file to the next and taken
  // into use when the page loads: memory is slow to take into use the first
  // time.
  const feedBuffers = [];
  for (let i = 0; i < kFeedPieces; ++i) {
    feedBuffers.push(new ArrayBuffer(kFeedPiece));
    new Uint8Array(feedBuffers[i]).fill(1);
  }

  // Sends the worker a file a piece at a time, read ahead of the core, from
  // where the worker asks (the start, or where the core goes back to). At
  // most kFeedPieces pieces are on their way at once: the worker gives
  // each buffer back once the core has taken its bytes.
  class Feeder {
    constructor(file, target) {
      this.file = file;
      this.target = target;
      this.round = 0;
      this.spare = [];
      this.taken = 0;     // buffers taken from feedBuffers or made
      this.waiting = [];
    }

    start(at, round) {
      this.round = round;
      this.wakeUp();
      this.send(at, round);
    }

    stop() {
      this.round = -1;
      this.wakeUp();
      feedBuffers.push(...this.spare.splice(0));
    }

    giveBack(buffer) {
      this.spare.push(buffer);
      this.wakeUp();
    }

    wakeUp() {
      for (const wake of this.waiting.splice(0)) wake();
    }

    // A buffer for the next piece once one is free; null when the round
    // is over.
    async buffer(round) {
      for (;;) {
        if (round !== this.round) return null;
        if (this.spare.length > 0) return this.spare.pop();
        if (this.taken < kFeedPieces) {
          ++this.taken;
          return feedBuffers.pop() || new ArrayBuffer(kFeedPiece);
        }
        await new Promise((resolve) => { this.waiting.push(resolve); });
      }
    }

    async send(at, round) {
      const reader = this.file.slice(at).stream().getReader({mode: 'byob'});
      this.reader = reader;  // held: a stream nobody holds may be collected
      try {
        for (;;) {
          let buffer = await this.buffer(round);
          if (buffer === null) return;
          let filled = 0;
          let end = false;
          while (filled < buffer.byteLength) {
            const read = await reader.read(new Uint8Array(buffer, filled));
            buffer = read.value.buffer;
            if (read.done) {
              end = true;
              break;
            }
            filled += read.value.length;
          }
          if (round !== this.round) {
            this.giveBack(buffer);
            return;
          }
          this.target.postMessage({type: 'input', round: round, at: at,
            bytes: new Uint8Array(buffer, 0, filled)}, [buffer]);
          at += filled;
          if (end) {
            if (filled > 0) {
              this.target.postMessage({type: 'input', round: round, at: at,
                bytes: new Uint8Array(0)});
            }
            return;
          }
        }
      } catch (e) {
        if (round === this.round) {
          this.target.postMessage({type: 'input', round: round, at: at, failed: true});
        }
      } finally {
        reader.cancel().catch(() => {});
      }
    }
  }

  // Converts \a file of a run whose outputs so far are \a saved; shows its
  // lines in \a view. Resolves to the worker's last reply.
  function convert(file, saved, view) {
    const lines = element('div', 'lines', view);
    let bar = null;
    let cancelled = null;
    const target = worker;
    const feeder = new Feeder(file, target);
    const done = ask({type: 'convert', file: file, name: file.name, saved: saved},
      (reply) => {
        if (reply.type === 'read') feeder.start(reply.at, reply.round);
        if (reply.type === 'taken') feeder.giveBack(reply.buffer);
        if (reply.type === 'line') showLine(lines, reply.text);
        if (reply.type === 'progress' && bar) bar.value = reply.done / reply.total;
        if (reply.type !== 'converted') return false;
        feeder.stop();
        return true;
      });
    if (file.size <= kLargeFile) return done;
    const progress = element('div', 'progress', view);
    bar = element('progress', '', progress);
    bar.max = 1;
    bar.value = 0;
    bar.dataset.argument = file.name;
    bar.setAttribute('aria-label',
      kTexts[language].progress.replace('%s', file.name));
    const cancel = element('button', 'cancel', progress);
    cancel.type = 'button';
    setText(cancel, 'cancel');
    const stop = new Promise((resolve) => { cancelled = resolve; });
    cancel.addEventListener('click', () => {
      feeder.stop();
      onReply = null;
      worker.terminate();
      startWorker();
      setText(element('div', 'line note', lines), 'cancelled', file.name);
      cancelled({cancelled: true});
    });
    return Promise.race([done, stop]).then((reply) => {
      progress.remove();
      return reply;
    });
  }

  // Converts \a files in order as one run of the program does.
  async function run(files) {
    const section = element('section', 'run');
    section.setAttribute('aria-busy', 'true');
    results.prepend(section);
    const saved = [];     // the outputs saved: input name, file, output name
    const outputs = new Map();  // output name -> its last blob, for the zip
    let converted = 0;
    for (const file of files) {
      const view = element('article', 'file', section);
      const reply = await convert(file, saved, view);
      if (reply.broken) {
        setText(element('div', 'line note', view), 'broken');
      }
      if (!reply.ok) continue;
      ++converted;
      saveLink(view, reply.output, reply.blob, 'save');
      const entry = {name: file.name, file: file, output: reply.output};
      const earlier = saved.findIndex((s) => s.output === reply.output);
      if (earlier >= 0) saved[earlier] = entry; else saved.push(entry);
      outputs.delete(reply.output);
      outputs.set(reply.output, reply.blob);
    }
    const summary = element('div', 'lines summary', section);
    await ask({type: 'summary', converted: converted, count: files.length},
      (reply) => {
        if (reply.type === 'line') showLine(summary, reply.text);
        return reply.type === 'summarized';
      });
    if (converted >= 2) {
      const list = [...outputs].map(([name, blob]) => ({name: name, blob: blob}));
      const reply = await ask({type: 'zip', outputs: list},
        (answer) => answer.type === 'zipped');
      if (reply.blob) saveLink(summary, 'srj.zip', reply.blob, 'zip');
    }
    section.setAttribute('aria-busy', 'false');
  }

  // Runs are converted one after another, in the order they came.
  let runs = Promise.resolve();
  function start(files) {
    if (files.length === 0) return;
    runs = runs.then(() => run(files));
  }

  // The files of a dropped folder that end in .roz (not those of its
  // subfolders), by name.
  function folderFiles(directory) {
    return new Promise((resolve) => {
      const reader = directory.createReader();
      const entries = [];
      const more = () => reader.readEntries((batch) => {
        if (batch.length === 0) {
          const roz = entries.filter((e) => e.isFile && /\.roz$/i.test(e.name))
            .sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0));
          Promise.all(roz.map((e) => new Promise((ok, fail) => e.file(ok, fail))))
            .then(resolve, () => resolve([]));
          return;
        }
        entries.push(...batch);
        more();
      }, () => resolve([]));
      more();
    });
  }

  async function dropped(items) {
    const files = [];
    for (const item of items) {
      if (item.entry && item.entry.isDirectory) {
        const inside = await folderFiles(item.entry);
        if (inside.length === 0) {
          const note = element('p', 'note');
          setText(note, 'empty');
          results.prepend(note);
        }
        files.push(...inside);
      } else if (item.file) {
        files.push(item.file);
      }
    }
    start(files);
  }

  drop.addEventListener('click', () => pick.click());
  pick.addEventListener('change', () => {
    start([...pick.files]);
    pick.value = '';
  });
  // Files dropped anywhere on the page are taken, not opened by the browser.
  document.addEventListener('dragover', (event) => {
    event.preventDefault();
    drop.classList.add('over');
  });
  document.addEventListener('dragleave', (event) => {
    if (event.relatedTarget === null) drop.classList.remove('over');
  });
  document.addEventListener('drop', (event) => {
    event.preventDefault();
    drop.classList.remove('over');
    // The items can be read only while the event lasts.
    const items = [...event.dataTransfer.items]
      .filter((item) => item.kind === 'file')
      .map((item) => ({
        entry: item.webkitGetAsEntry ? item.webkitGetAsEntry() : null,
        file: item.getAsFile(),
      }));
    dropped(items);
  });
  document.getElementById('language').addEventListener('click', () => {
    language = language === 'pl' ? 'en' : 'pl';
    showLanguage();
  });

  showLanguage();
  startWorker();
})();

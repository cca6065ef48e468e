// web/page.js: the runs. It hands the files of a run one at a time to the
// worker (web/worker.js, made from the page's text into a blob) and shows
// for each the program's lines and a link that saves the SRJ file; then the
// program's closing line and, for two or more converted files, a link that
// saves them all in srj.zip. A run's outputs are held while its links are
// on the page: until the user clears them, or the page clears the oldest to
// make room.
'use strict';
(() => {
  const {text, setText} = mirtalon;

  // Files larger than this show a progress bar and a cancel button.
  const kLargeFile = 5e6;
  // What the page holds of earlier runs' outputs, with the output a run is
  // expected to add (about 1.5 times its input), before the oldest runs
  // are cleared; one run alone may hold more.
  const kHeldLimit = 2 ** 30;
  const kOutputPerInput = 1.5;
  // A worker whose module's memory grew past this is ended after its run,
  // and a new one started: the memory of a module never shrinks.
  const kWorkerMemory = 256 * 2 ** 20;
  // Bytes of a file sent to the worker at a time, and how many such pieces
  // may be on their way at once.
  const kFeedPiece = 4 << 20;
  const kFeedAhead = 3;
  // Bytes of an output sent to the worker at a time to be zipped.
  const kZipPiece = 4 << 20;
  // Download names longer than this (in UTF-8 bytes) a browser may drop:
  // Chromium saves under the name and ".crdownload" first, in a name of
  // at most 255 bytes.
  const kDownloadName = 244;

  // Violations of the page's policy, its worker's too, are written down
  // where a test finds them: some drivers show no log of the browser's.
  function noteViolation(what) {
    const root = document.documentElement;
    root.dataset.violations = (root.dataset.violations || '') + what + '\n';
  }
  document.addEventListener('securitypolicyviolation', (event) => {
    noteViolation(event.violatedDirective + ' ' + event.blockedURI);
  });

  const results = document.getElementById('results');
  const encoder = new TextEncoder();

  function element(tag, className, parent) {
    const made = document.createElement(tag);
    if (className) made.className = className;
    if (parent) parent.appendChild(made);
    return made;
  }

  // A note of the page's own above the runs.
  function note(key, argument) {
    const made = element('p', 'note');
    setText(made, key, argument);
    results.prepend(made);
  }

  // The worker, made anew after a cancel and after a run that grew its
  // memory; replies go to onReply.
  let worker = null;
  let onReply = null;
  let workerMemory = 0;
  function startWorker() {
    const source = document.getElementById('worker-source').textContent;
    const url = URL.createObjectURL(new Blob([source], {type: 'text/javascript'}));
    worker = new Worker(url, {name: 'mirtalon'});
    URL.revokeObjectURL(url);
    workerMemory = 0;
    worker.onmessage = (event) => {
      if (event.data.type === 'violation') noteViolation(event.data.text);
      else if (event.data.type !== 'ready' && onReply) onReply(event.data);
    };
    worker.onerror = (event) => {
      event.preventDefault();
      if (onReply) onReply({type: 'broken'});
    };
  }

  function restartWorker() {
    onReply = null;
    worker.terminate();
    startWorker();
  }

  // Sends \a message; \a handle gets every reply until it returns true.
  function ask(message, handle, transfer) {
    return new Promise((resolve) => {
      onReply = (reply) => {
        if (reply.memory) {
          workerMemory = Math.max(workerMemory, reply.memory);
          // Where a test finds how far the module's memory grew.
          results.dataset.workerMemory = workerMemory;
        }
        if (reply.type === 'broken') {
          restartWorker();
          resolve({broken: true});
        } else if (handle(reply)) {
          onReply = null;
          resolve(reply);
        }
      };
      worker.postMessage(message, transfer || []);
    });
  }

  // One of the program's lines. The file names in it keep their bytes but
  // are isolated: a control that turns the direction inside a name ends
  // with it.
  function showLine(lines, line, names) {
    const shown = element('div', 'line', lines);
    let parts = [line];
    for (const name of names) {
      if (name) parts = parts.flatMap((part) => splitKeeping(part, name));
    }
    for (const part of parts) {
      if (names.includes(part)) element('bdi', '', shown).textContent = part;
      else shown.appendChild(document.createTextNode(part));
    }
  }

  // \a text split around each \a name, the names kept.
  function splitKeeping(text, name) {
    if (typeof text !== 'string' || text === name) return [text];
    const pieces = text.split(name);
    return pieces.flatMap((piece, i) => (i === 0 ? [piece] : [name, piece]))
      .filter((piece) => piece !== '');
  }

  // The name the program makes of an input name.
  function outputName(name) {
    const stem = name.length >= 5 && name.slice(-4).toLowerCase() === '.roz'
      ? name.slice(0, -4) : name;
    return stem + '.srj';
  }

  // \a name shortened to what a browser saves under, its ending kept.
  function downloadName(name, ending) {
    if (encoder.encode(name).length <= kDownloadName) return name;
    let stem = [...name.slice(0, name.length - ending.length)];
    const room = kDownloadName - encoder.encode(ending).length;
    while (encoder.encode(stem.join('')).length > room) stem.pop();
    return stem.join('') + ending;
  }

  // A link that saves \a blob as \a name; its address is held in \a held.
  function saveLink(parent, name, blob, key, held) {
    const link = element('a', 'save', parent);
    link.download = downloadName(name, name.slice(name.lastIndexOf('.')));
    link.href = URL.createObjectURL(blob);
    held.urls.push(link.href);
    held.bytes += blob.size;
    setText(link, key, name);
    return link;
  }

  // The runs on the page, oldest first, each with the addresses of its
  // links and the bytes they hold.
  const shownRuns = [];
  const clear = document.createElement('button');
  clear.type = 'button';
  clear.className = 'clear';
  clear.hidden = true;
  setText(clear, 'clear');
  results.before(clear);

  function removeRun(held) {
    for (const url of held.urls) URL.revokeObjectURL(url);
    held.section.remove();
    shownRuns.splice(shownRuns.indexOf(held), 1);
  }

  function heldBytes() {
    return shownRuns.reduce((sum, held) => sum + held.bytes, 0);
  }

  // Clears every run that has ended, and the page's notes.
  clear.addEventListener('click', () => {
    for (const held of shownRuns.filter((h) => h.ended)) removeRun(held);
    for (const old of results.querySelectorAll(':scope > .note')) old.remove();
    clear.hidden = shownRuns.length === 0;
  });

  // Clears the oldest runs while those held and what \a files are expected
  // to add would pass the limit.
  function makeRoom(files) {
    const expected = kOutputPerInput * files.reduce((sum, f) => sum + f.size, 0);
    let cleared = 0;
    while (shownRuns.length > 0 && shownRuns[0].ended &&
           heldBytes() + expected > kHeldLimit) {
      removeRun(shownRuns[0]);
      ++cleared;
    }
    if (cleared > 0) note('cleared', String(cleared));
  }

  // Whether two files hold the same bytes.
  async function sameBytes(a, b) {
    if (a === b) return true;
    if (a.size !== b.size) return false;
    const kPiece = 4 << 20;
    for (let at = 0; at < a.size; at += kPiece) {
      const [x, y] = await Promise.all([a, b].map((file) =>
        file.slice(at, at + kPiece).arrayBuffer().then((buffer) => new Uint8Array(buffer))));
      for (let i = 0; i < x.length; ++i) if (x[i] !== y[i]) return false;
    }
    return true;
  }

  // What the worker is told of the outputs the run saved before \a file:
  // each output's name, and whether it came from this same input (same
  // name, same bytes: the program sees one file then).
  async function earlierOutputs(file, saved) {
    const told = [];
    for (const entry of saved) {
      const same = entry.name === file.name &&
        await sameBytes(entry.file, file).catch(() => false);
      told.push({output: entry.output, same: same});
    }
    return told;
  }

  // Sends the worker a file a piece at a time, from where the worker asks
  // (the start, or an earlier offset the core goes back to), each piece
  // read afresh: at most kFeedAhead pieces are on their way at once. A
  // piece that cannot be read, or comes shorter than the file's size
  // says, means the file changed since it was chosen: the worker is told
  // that it failed.
  class Feeder {
    constructor(file, size, target) {
      this.file = file;
      this.size = size;   // as the file was chosen
      this.target = target;
      this.round = -1;    // the worker's round of pieces; -1 when stopped
      this.at = 0;        // where the next piece begins
      this.onTheWay = 0;  // pieces sent and not yet taken
      this.ended = false;
      this.reading = false;
    }

    start(at, round) {
      this.round = round;
      this.at = at;
      this.onTheWay = 0;
      this.ended = false;
      this.pump();
    }

    took(round) {
      if (round !== this.round) return;
      --this.onTheWay;
      this.pump();
    }

    stop() {
      this.round = -1;
    }

    async pump() {
      if (this.reading) return;
      this.reading = true;
      try {
        while (this.round >= 0 && !this.ended && this.onTheWay < kFeedAhead) {
          await this.readPiece();
        }
      } finally {
        this.reading = false;
      }
    }

    async readPiece() {
      const round = this.round;
      const at = this.at;
      const end = Math.min(at + kFeedPiece, this.size);
      let bytes = new ArrayBuffer(0);
      let failed = false;
      if (at < end) {
        try {
          bytes = await this.file.slice(at, end).arrayBuffer();
          failed = bytes.byteLength !== end - at;
        } catch (e) {
          failed = true;
        }
      }
      if (round !== this.round) return;  // the worker asked from elsewhere
      this.target.postMessage({type: 'piece', round: round, at: at,
        bytes: bytes, failed: failed}, [bytes]);
      ++this.onTheWay;
      this.at = end;
      this.ended = failed || at >= end;
    }
  }

  // Converts \a file of a run whose outputs so far are \a saved; shows its
  // lines in \a view. Resolves to the worker's last reply.
  async function convert(file, saved, view) {
    const lines = element('div', 'lines', view);
    lines.lang = 'pl';
    const names = [file.name, outputName(file.name)];
    const earlier = await earlierOutputs(file, saved);
    let bar = null;
    let cancelled = null;
    const size = chosenSizes.has(file) ? chosenSizes.get(file) : file.size;
    const feeder = new Feeder(file, size, worker);
    const done = ask({type: 'convert', name: file.name, size: size,
                      saved: earlier},
      (reply) => {
        if (reply.type === 'want') feeder.start(reply.at, reply.round);
        if (reply.type === 'took') feeder.took(reply.round);
        if (reply.type === 'line') showLine(lines, reply.text, names);
        if (reply.type === 'progress' && bar) bar.value = reply.done / reply.total;
        if (reply.type !== 'converted') return false;
        feeder.stop();
        if (reply.changed) setText(element('div', 'note', lines), 'changed', file.name);
        return true;
      });
    if (size <= kLargeFile) return done;
    const progress = element('div', 'progress', view);
    bar = element('progress', '', progress);
    bar.max = 1;
    bar.value = 0;
    bar.dataset.argument = file.name;
    bar.setAttribute('aria-label', text('progress', file.name));
    const cancel = element('button', 'cancel', progress);
    cancel.type = 'button';
    setText(cancel, 'cancel');
    const stop = new Promise((resolve) => { cancelled = resolve; });
    cancel.addEventListener('click', () => {
      feeder.stop();
      restartWorker();
      setText(element('div', 'line note', lines), 'cancelled', file.name);
      cancelled({cancelled: true});
    });
    const reply = await Promise.race([done, stop]);
    progress.remove();
    return reply;
  }

  // The zip of \a outputs (name -> blob), made by the worker from their
  // bytes as the page reads them; null when the worker broke.
  async function zip(outputs) {
    const took = (reply) => reply.type === 'zip-took';
    for (const [name, blob] of outputs) {
      if ((await ask({type: 'zip-entry', name: name}, took)).broken) return null;
      let at = 0;
      do {
        const end = Math.min(at + kZipPiece, blob.size);
        const bytes = await blob.slice(at, end).arrayBuffer();
        const last = end === blob.size;
        const reply = await ask({type: 'zip-piece', bytes: bytes, last: last},
          took, [bytes]);
        if (reply.broken) return null;
        at = end;
      } while (at < blob.size);
    }
    const reply = await ask({type: 'zip-end'}, (answer) => answer.type === 'zipped');
    return reply.blob || null;
  }

  // Converts \a files in order as one run of the program does.
  async function run(files) {
    makeRoom(files);
    const section = element('section', 'run');
    section.setAttribute('aria-busy', 'true');
    results.prepend(section);
    const held = {section: section, urls: [], bytes: 0, ended: false};
    shownRuns.push(held);
    clear.hidden = false;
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
      saveLink(view, reply.output, reply.blob, 'save', held);
      const entry = {name: file.name, file: file, output: reply.output};
      const earlier = saved.findIndex((s) => s.output === reply.output);
      if (earlier >= 0) saved[earlier] = entry; else saved.push(entry);
      outputs.delete(reply.output);
      outputs.set(reply.output, reply.blob);
    }
    const summary = element('div', 'lines summary', section);
    summary.lang = 'pl';
    await ask({type: 'summary', converted: converted, count: files.length},
      (reply) => {
        if (reply.type === 'line') showLine(summary, reply.text, []);
        return reply.type === 'summarized';
      });
    if (converted >= 2) {
      const blob = await zip(outputs);
      if (blob) saveLink(section, 'srj.zip', blob, 'zip', held);
    }
    if (workerMemory > kWorkerMemory) restartWorker();
    held.ended = true;
    section.setAttribute('aria-busy', 'false');
  }

  const chosenSizes = new WeakMap();

  // Runs are converted one after another, in the order they came.
  let runs = Promise.resolve();
  function start(files) {
    if (files.length === 0) return;
    // Each file's size as it was chosen: in some browsers a File's size
    // follows the file on the disk.
    for (const file of files) chosenSizes.set(file, file.size);
    runs = runs.then(() => run(files));
  }

  Object.assign(mirtalon, {start, note});
  mirtalon.showLanguage();
  startWorker();
})();

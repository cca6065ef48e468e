// web/page.js: the runs. It hands the files of a run one at a time to the
// worker (web/worker.js, made from the page's text into a blob) and shows
// for each the program's lines and a link that saves the SRJ file; then the
// program's closing line and, for two or more converted files, a link that
// saves them all in srj.zip (what the page holds of them: page_outputs.js;
// how a file is read: page_feed.js). Under a file that failed, the page
// explains the report in its own words and lists every bad line
// (explain.js); a converted file's timetable opens as a table
// (timetable.js).
'use strict';
(() => {
  const {text, setText, element, saveLink, makeRoom, holdRun, Feeder,
    earlierOutputs, language, onLanguage} = mirtalon;
  onLanguage((shown) => {
    Explain.relabel(shown);
    Timetable.relabel(shown);
  });

  // Files larger than this show a progress bar and a cancel button.
  const kLargeFile = 5e6;
  // A worker whose module's memory grew past this is ended after its run,
  // and a new one started: the memory of a module never shrinks.
  const kWorkerMemory = 256 * 2 ** 20;
  // Bytes of an output sent to the worker at a time to be zipped.
  const kZipPiece = 4 << 20;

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

  // Converts \a file of a run whose outputs so far are \a saved; shows its
  // lines in \a view. Resolves to the worker's last reply.
  async function convert(file, saved, view) {
    const lines = element('div', 'lines', view);
    lines.lang = 'pl';
    const names = [file.name, outputName(file.name)];
    const check = {faults: [], more: 0, complete: true};
    const earlier = await earlierOutputs(file, saved);
    let bar = null;
    let cancelled = null;
    const size = chosenSize(file);
    const feeder = new Feeder(file, size, worker);
    const done = ask({type: 'convert', name: file.name, size: size,
                      saved: earlier},
      (reply) => {
        if (reply.type === 'want') feeder.start(reply.at, reply.round);
        if (reply.type === 'took') feeder.took(reply.round);
        if (reply.type === 'line') showLine(lines, reply.text, names);
        if (reply.type === 'fault') check.faults.push(reply.fault);
        if (reply.type === 'faults') {
          check.more = reply.more;
          check.complete = reply.complete;
        }
        if (reply.type === 'progress' && bar) bar.value = reply.done / reply.total;
        if (reply.type !== 'converted') return false;
        feeder.stop();
        if (reply.changed) setText(element('div', 'note', lines), 'changed', file.name);
        reply.check = check;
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

  // Under a file that failed, the page's explanation of its report and of
  // every bad line the core found, after the program's lines.
  function explain(view, check) {
    const lines = [...view.querySelectorAll('.line')].map((e) => e.textContent);
    const report = lines.map((line) =>
      /^Exception at [0-9A-F]+: (\w+):\n([^]*)\.$/.exec(line)).find((m) => m);
    Explain.show(view, language(), {
      faults: check ? check.faults : [], more: check ? check.more : 0,
      complete: check ? check.complete : true,
      kind: report ? report[1] : '', message: report ? report[2] : ''});
  }

  // The post's timetable of \a file, read again by the core, after
  // \a button.
  async function openTimetable(file, button) {
    const size = chosenSize(file);
    const feeder = new Feeder(file, size, worker);
    const reply = await ask({type: 'timetable', name: file.name, size: size},
      (answer) => {
        if (answer.type === 'want') feeder.start(answer.at, answer.round);
        if (answer.type === 'took') feeder.took(answer.round);
        return answer.type === 'timetable';
      });
    feeder.stop();
    button.setAttribute('aria-expanded', 'true');
    if (!reply.ok) {
      Timetable.failed(button, language());
      return;
    }
    Timetable.show(button, reply.data, language(), () => {
      button.setAttribute('aria-expanded', 'false');
      button.focus();
    });
  }

  function timetableButton(view, file) {
    const button = element('button', 'timetable-open', view);
    button.type = 'button';
    button.setAttribute('aria-expanded', 'false');
    setText(button, 'timetable');
    button.addEventListener('click', () => {
      if (button.getAttribute('aria-expanded') === 'true') return;
      runs = runs.then(() => openTimetable(file, button));
    });
  }

  // Converts \a files in order as one run of the program does.
  async function run(files) {
    makeRoom(files);
    const section = element('section', 'run');
    section.setAttribute('aria-busy', 'true');
    results.prepend(section);
    const held = holdRun(section);
    const saved = [];     // the outputs saved: input name, file, output name
    const outputs = new Map();  // output name -> its last blob, for the zip
    let converted = 0;
    for (const file of files) {
      const view = element('article', 'file', section);
      const reply = await convert(file, saved, view);
      if (reply.broken) {
        setText(element('div', 'line note', view), 'broken');
      }
      if (!reply.ok) {
        if (!reply.broken && !reply.cancelled) explain(view, reply.check);
        continue;
      }
      ++converted;
      saveLink(view, reply.output, reply.blob, 'save', held);
      timetableButton(view, file);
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

  // \a file's size as it was chosen.
  function chosenSize(file) {
    return chosenSizes.has(file) ? chosenSizes.get(file) : file.size;
  }

  // Runs are converted one after another, in the order they came.
  let runs = Promise.resolve();
  function start(files) {
    if (files.length === 0) return;
    // Each file's size as it was chosen: in some browsers a File's size
    // follows the file on the disk.
    for (const file of files) chosenSizes.set(file, file.size);
    runs = runs.then(() => run(files));
  }

  Object.assign(mirtalon, {start});
  mirtalon.showLanguage();
  startWorker();
})();

// web/page_outputs.js: what the page holds of its runs' outputs. A run's
// outputs are held while its links are on the page: until the user clears
// them (the Clear button), or the page clears the oldest to make room for
// a new run; every link that leaves the page lets its blob go.
'use strict';
(() => {
  const {setText, element} = mirtalon;

  // What the page holds of earlier runs' outputs, with the output a run is
  // expected to add (about 1.5 times its input), before the oldest runs
  // are cleared; one run alone may hold more.
  const kHeldLimit = 2 ** 30;
  const kOutputPerInput = 1.5;
  // Download names longer than this (in UTF-8 bytes) a browser may drop:
  // Chromium saves under the name and ".crdownload" first, in a name of
  // at most 255 bytes.
  const kDownloadName = 244;

  const results = document.getElementById('results');
  const encoder = new TextEncoder();

  // A note of the page's own above the runs.
  function note(key, argument) {
    const made = element('p', 'note');
    setText(made, key, argument);
    results.prepend(made);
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

  // Holds the run shown in \a section; what its links are added to.
  function holdRun(section) {
    const held = {section: section, urls: [], bytes: 0, ended: false};
    shownRuns.push(held);
    clear.hidden = false;
    return held;
  }

  Object.assign(mirtalon, {note, saveLink, makeRoom, holdRun});
})();

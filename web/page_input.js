// web/page_input.js: the files the user gives the page: picked through the
// file input, or dropped anywhere on the page (files, or a folder whose
// .roz files are taken). Each pick or drop is one run (mirtalon.start).
'use strict';
(() => {
  const drop = document.getElementById('drop');
  const pick = document.getElementById('pick');

  function byName(a, b) {
    return a.name < b.name ? -1 : a.name > b.name ? 1 : 0;
  }

  function isRoz(name) {
    return /\.roz$/i.test(name);
  }

  // The .roz files of a folder (not those of its subfolders) through its
  // handle, where the browser gives one: from file:// Chromium lists a
  // dropped folder only that way.
  async function handleFiles(handle) {
    const files = [];
    for await (const inside of handle.values()) {
      if (inside.kind === 'file' && isRoz(inside.name)) {
        files.push(await inside.getFile());
      }
    }
    return files.sort(byName);
  }

  // The same through the folder's entry, as other browsers give it.
  function entryFiles(directory) {
    return new Promise((resolve, reject) => {
      const reader = directory.createReader();
      const entries = [];
      const more = () => reader.readEntries((batch) => {
        if (batch.length > 0) {
          entries.push(...batch);
          more();
          return;
        }
        const roz = entries.filter((e) => e.isFile && isRoz(e.name)).sort(byName);
        Promise.all(roz.map((e) => new Promise((ok, fail) => e.file(ok, fail))))
          .then(resolve, reject);
      }, reject);
      more();
    });
  }

  // The files of one dropped item: \a item holds what was taken from it
  // while the drop event lasted.
  async function itemFiles(item) {
    const handle = item.handle ? await item.handle.catch(() => null) : null;
    if (handle && handle.kind === 'directory') {
      try {
        return {folder: true, files: await handleFiles(handle)};
      } catch (e) {
        // The entry may still list it.
      }
    }
    if (item.entry && item.entry.isDirectory) {
      return {folder: true, files: await entryFiles(item.entry).catch(() => [])};
    }
    return {folder: false, files: item.file ? [item.file] : []};
  }

  async function dropped(items) {
    const files = [];
    for (const item of items) {
      const taken = await itemFiles(item);
      if (taken.folder && taken.files.length === 0) mirtalon.note('empty');
      files.push(...taken.files);
    }
    mirtalon.start(files);
  }

  drop.addEventListener('click', () => pick.click());
  pick.addEventListener('change', () => {
    mirtalon.start([...pick.files]);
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
        handle: item.getAsFileSystemHandle ? item.getAsFileSystemHandle() : null,
        entry: item.webkitGetAsEntry ? item.webkitGetAsEntry() : null,
        file: item.getAsFile(),
      }));
    dropped(items);
  });
})();

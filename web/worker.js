// web/worker.js: the page's worker. It converts one file at a time with the
// core, fed the file's pieces as the page reads and sends them, and writes
// the zip of a run's outputs; it reads a converted file again for the
// post's timetable. The build puts before this text the module's
// loader (createMirtalon), fflate, the module itself (MIRTALON_WASM, in
// base64), so that nothing is fetched, and the shipped example timetable
// (WARM_UP, in base64).
'use strict';

// The warm-up: copies of the example's trains, and runs.
const kWarmUpCopies = 80;
const kWarmUpRuns = 6;

const decoder = new TextDecoder();

// The conversion under way: the name and size of its file, what the page
// told of the run's earlier outputs, the round of pieces (one more each
// time the core goes back to an earlier offset), where the next piece
// begins, the output; null between files.
let job = null;

function decodeBase64(text) {
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

const wasmBinary = decodeBase64(MIRTALON_WASM);
const loaded = createMirtalon({
  wasmBinary: wasmBinary,

  // The output comes sixteen megabytes at a time, each piece made a blob at
  // once: a blob costs the browser much more than its bytes.
  pageWrite(heap, data, size) {
    if (job.quiet) return;
    job.blobs.push(new Blob([heap.subarray(data, data + size)]));
  },

  pageLine(bytes) {
    if (job !== null && job.quiet) return;
    postMessage({type: 'line', text: decoder.decode(bytes)});
  },

  // The page told for each output the run saved before whether it came
  // from this same input.
  pageEarlier(nameBytes) {
    const output = decoder.decode(nameBytes);
    const earlier = job.saved.find((s) => s.output === output);
    if (!earlier) return 0;
    return earlier.same ? 1 : 2;
  },

  // Every bad line of a file that failed on a line, and the end of them.
  pageFault(bytes) {
    if (job.quiet) return;
    postMessage({type: 'fault', fault: JSON.parse(decoder.decode(bytes))});
  },

  pageFaultsEnd(more, complete) {
    if (job.quiet) return;
    postMessage({type: 'faults', more: more, complete: complete});
  },

  pageTimetable(bytes) {
    job.timetable = JSON.parse(decoder.decode(bytes));
  },

  pageKeep(nameBytes) {
    if (job.quiet) return;
    job.output = decoder.decode(nameBytes);
    job.blob = new Blob(job.blobs, {type: 'application/octet-stream'});
  },
});
let core = null;

// A job for the file \a name of \a size bytes, in a run that saved
// \a saved before; \a quiet when nothing of it is shown or kept.
function newJob(name, size, saved, quiet) {
  return {
    name: name, size: size, saved: saved, quiet: quiet, round: 0, at: 0,
    blobs: [], output: null, blob: null, changed: false, timetable: null,
    fed: 0, told: 0, reached: 0, toFeed: size, finished: null,
  };
}

// Counts bytes fed (a part of the file read again when its encoding was
// settled by reading ahead counts again) and tells the page.
function countFed(offset, count) {
  if (job.quiet) return;
  if (offset < job.reached) job.toFeed += job.reached - offset;
  job.reached = offset + count;
  job.fed += count;
  // The bar moves by a hundredth at least.
  if (100 * (job.fed - job.told) >= job.toFeed || job.fed >= job.toFeed) {
    job.told = job.fed;
    postMessage({type: 'progress', done: job.fed, total: job.toFeed});
  }
}

// Writes \a bytes, the piece that begins at job.at, into the core; what the
// core wants then (web/page_converter.h's code).
function feed(bytes) {
  let code = job.at;
  let done = 0;
  while (done < bytes.length) {
    const data = core._mirtalon_buffer() >>> 0;
    if (data === 0) return -1;  // no room: the failure is reported
    const room = core._mirtalon_room() >>> 0;
    const count = Math.min(room, bytes.length - done);
    core.HEAPU8.set(bytes.subarray(done, done + count), data);
    code = core._mirtalon_filled(count);
    countFed(job.at + done, count);
    done += count;
    if (code !== job.at + done) break;  // done, or from elsewhere
  }
  return code;
}

// Acts on what the core wants: the next piece, pieces from an earlier
// offset (a new round), or nothing more.
function follow(code) {
  if (code === -1) {
    const converted = core._mirtalon_finish() === 1;
    const finished = job.finished;
    finished(converted);
    return;
  }
  if (code < -1) {
    job.at = -2 - code;
    ++job.round;
    if (!job.quiet) postMessage({type: 'want', at: job.at, round: job.round});
    return;
  }
  job.at = code;
}

// A piece of the file from the page: its bytes, none at the file's end, or
// that it could not be read (the file changed while it was read).
function takePiece(message) {
  if (job === null || job.quiet || message.round !== job.round) return;
  postMessage({type: 'took', round: message.round});
  if (message.failed) {
    job.changed = true;
    core._mirtalon_fail();
    follow(-1);
  } else if (message.bytes.byteLength === 0) {
    follow(core._mirtalon_end());
  } else {
    follow(feed(new Uint8Array(message.bytes)));
  }
}

// Starts the job set with the core's entry \a entry (the conversion when
// none is given); \a finished is called with whether its file was
// converted (or its timetable read).
function startJob(finished, entry) {
  job.finished = finished;
  const name = core.allocateUTF8(job.name) >>> 0;
  const code = (entry || core._mirtalon_start)(name);
  core._free(name);
  if (code === 0 && !job.quiet) postMessage({type: 'want', at: 0, round: 0});
  follow(code);
}

async function convert(message) {
  core = await loaded;
  job = newJob(message.name, message.size, message.saved, false);
  const ok = await new Promise((finished) => startJob(finished));
  postMessage({type: 'converted', ok: ok, output: job.output, blob: job.blob,
               changed: job.changed, memory: core.HEAPU8.length});
  job = null;
}

// The post's timetable of a converted file, read again.
async function timetable(message) {
  core = await loaded;
  job = newJob(message.name, message.size, [], false);
  const ok = await new Promise((finished) =>
    startJob(finished, core._mirtalon_timetable));
  postMessage({type: 'timetable', ok: ok, data: ok ? job.timetable : null,
               memory: core.HEAPU8.length});
  job = null;
}

function summarize(message) {
  return loaded.then(() => {
    core._mirtalon_summary(message.converted, message.count);
    postMessage({type: 'summarized'});
  });
}

// \a name as a zip entry's name: no folder part, no control character
// (each made "_", as a browser makes a download's name).
function entryName(name) {
  return name.replace(/[\\/\x00-\x1f\x7f]/g, '_');
}

// The zip of a run's outputs, each deflated, as the page sends their bytes
// (a worker made from a blob may not read a blob in every browser). Its
// entries are made as on Unix, regular files readable by all (0644): that
// way unzip reads their names as UTF-8.
let archive = null;
let chunks = [];
let entry = null;

function zipEntry(message) {
  if (archive === null) {
    chunks = [];
    archive = new fflate.Zip((error, data) => {
      if (error) throw error;
      chunks.push(data);
    });
  }
  entry = new fflate.ZipDeflate(entryName(message.name), {level: 6});
  entry.os = 3;
  entry.attrs = 0o100644 << 16;
  archive.add(entry);
  postMessage({type: 'zip-took'});
}

function zipPiece(message) {
  entry.push(new Uint8Array(message.bytes), message.last);
  postMessage({type: 'zip-took'});
}

function zipEnd() {
  archive.end();
  archive = null;
  const blob = new Blob(chunks, {type: 'application/zip'});
  chunks = [];
  postMessage({type: 'zipped', blob: blob});
}

// The browser compiles the core's code for a quick start first, and at its
// best only once it has run a while; a long conversion would run the quick
// code to its end. So when the worker starts it converts a made-up
// timetable, the example's trains many times over, fed here in one piece,
// and shows and keeps nothing of it; its first run also takes into use the
// room the output is gathered in.
async function warmUp() {
  core = await loaded;
  const example = decodeBase64(WARM_UP);
  const trains = example.subarray(example.indexOf(10) + 1);
  const timetable = new Uint8Array(example.length + kWarmUpCopies * trains.length);
  timetable.set(example);
  for (let i = 0; i < kWarmUpCopies; ++i) {
    timetable.set(trains, example.length + i * trains.length);
  }
  for (let i = 0; i < kWarmUpRuns; ++i) {
    job = newJob('warm.roz', timetable.length, [], true);
    let finished = false;
    startJob(() => { finished = true; });
    while (!finished) {
      follow(job.at >= timetable.length ? core._mirtalon_end()
                                        : feed(timetable.subarray(job.at)));
    }
  }
  job = null;
}

self.addEventListener('securitypolicyviolation', (event) => {
  postMessage({type: 'violation',
               text: event.violatedDirective + ' ' + event.blockedURI});
});

const handlers = {
  'convert': convert, 'timetable': timetable, 'summary': summarize,
  'zip-entry': zipEntry, 'zip-piece': zipPiece, 'zip-end': zipEnd,
};
let queue = warmUp().then(() => postMessage({type: 'ready'}));
onmessage = (event) => {
  const message = event.data;
  // Pieces of the file come while a file converts.
  if (message.type === 'piece') {
    takePiece(message);
  } else {
    queue = queue.then(() => handlers[message.type](message));
  }
};

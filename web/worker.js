// web/worker.js: the page's worker. It converts one file at a time with the
// core and writes the zip of a run's outputs. The build puts before this
// text the module's loader (createMirtalon), fflate, the module itself
// (MIRTALON_WASM, in base64), so that nothing is fetched, and the shipped
// example timetable (WARM_UP, in base64).
'use strict';

// Bytes asked of a blob being zipped, or compared, at a time.
const kPiece = 1 << 20;
// The warm-up: copies of the example's trains, and runs.
const kWarmUpCopies = 80;
const kWarmUpRuns = 6;
// Bytes asked of the file being converted at a time: the core asks for a
// megabyte at a time, but every read of a file goes through the browser's
// own process, and fewer larger reads take much less time.
const kFilePiece = 16 << 20;

// Where the browser lets the module wait for a promise (WebAssembly's
// promise integration), the page reads the file ahead while the core
// converts what came before, and the core waits only for bytes not read
// yet. Elsewhere each piece is read here when the core asks for it. (The
// page names its worker "no-read-ahead" to have it read the other way.)
const kReadAhead = self.name !== 'no-read-ahead' &&
    typeof WebAssembly.Suspending === 'function' &&
    typeof WebAssembly.promising === 'function';

const decoder = new TextDecoder();
const reader = new FileReaderSync();

// The conversion under way: the file and its name, the outputs its run has
// saved, the file read ahead or the piece read last, the name of the output
// kept, what was read.
let job = null;

function decodeBase64(text) {
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

// The file being converted as the page sends it, where reads are awaited:
// the page reads it ahead and sends it a piece at a time, and gets each
// piece's buffer back once the core has taken its bytes.
class Feed {
  constructor() {
    this.round = 0;      // counts the page's starts; older pieces are stale
    this.at = -1;        // where the next read is expected
    this.pieces = [];    // {at, bytes} or {at, failed}, in order
    this.wake = null;
  }

  // A piece from the page.
  take(message) {
    if (message.round !== this.round) {
      if (message.bytes) giveBack(message.bytes);
      return;
    }
    this.pieces.push(message);
    if (this.wake !== null) {
      const wake = this.wake;
      this.wake = null;
      wake();
    }
  }

  // Up to \a size bytes from \a offset on (fewer where a piece ends, none
  // at the end of the file), or null when the file could not be read. The
  // caller copies them before it calls taken().
  async read(offset, size) {
    if (offset !== this.at) {
      for (const piece of this.pieces) if (piece.bytes) giveBack(piece.bytes);
      this.pieces = [];
      this.at = offset;
      postMessage({type: 'read', at: offset, round: ++this.round});
    }
    while (this.pieces.length === 0) {
      await new Promise((resolve) => { this.wake = resolve; });
    }
    const piece = this.pieces[0];
    if (piece.failed) return null;
    const from = offset - piece.at;
    const bytes = piece.bytes.subarray(from, Math.min(from + size, piece.bytes.length));
    this.at = offset + bytes.length;
    return bytes;
  }

  // Gives back the buffer of a piece whose bytes were all taken.
  taken() {
    const piece = this.pieces[0];
    if (piece.bytes.length > 0 && this.at === piece.at + piece.bytes.length) {
      this.pieces.shift();
      giveBack(piece.bytes);
    }
  }
}

// Gives the buffer of a piece of the file back to the page (not that of
// the empty piece after the end, which is none of the page's buffers).
function giveBack(bytes) {
  if (bytes.buffer.byteLength === 0) return;
  postMessage({type: 'taken', buffer: bytes.buffer}, [bytes.buffer]);
}

// The core's conversion entry when reads are awaited.
let convertAhead = null;

// Counts bytes read (a part of the file read again when its encoding was
// settled by reading ahead counts again) and tells the page.
function countRead(offset, count) {
  if (job.quiet) return;
  if (offset < job.reached) job.toRead += job.reached - offset;
  job.reached = offset + count;
  job.read += count;
  // The bar moves by a hundredth at least.
  if (100 * (job.read - job.told) >= job.toRead || job.read >= job.toRead) {
    job.told = job.read;
    postMessage({type: 'progress', done: job.read, total: job.toRead});
  }
}

const wasmBinary = decodeBase64(MIRTALON_WASM);
const loaded = createMirtalon({
  // The module instantiated here so that, where reads are awaited, the
  // read of the file is an import that may wait and the conversion an
  // export that may be waited on.
  instantiateWasm(imports, receive) {
    if (kReadAhead) {
      imports.env.page_read = new WebAssembly.Suspending(imports.env.page_read);
    }
    WebAssembly.instantiate(wasmBinary, imports).then((made) => {
      if (kReadAhead) {
        convertAhead = WebAssembly.promising(made.instance.exports.mirtalon_convert);
      }
      receive(made.instance, made.module);
    });
    return {};
  },

  pageRead(offset, heap, data, size) {
    if (job.feed) {
      return job.feed.read(offset, size).then((bytes) => {
        if (bytes === null) return -1;
        const count = bytes.length;
        heap.set(bytes, data);  // the memory does not grow while the core waits
        job.feed.taken();  // the buffer may go back: bytes is empty then
        countRead(offset, count);
        return count;
      });
    }
    let bytes;
    try {
      const end = Math.min(offset + size, job.file.size);
      if (offset >= end) return 0;
      if (job.piece === null || offset < job.pieceAt ||
          end > job.pieceAt + job.piece.length) {
        const pieceEnd = Math.max(end, Math.min(offset + kFilePiece, job.file.size));
        job.piece = new Uint8Array(
            reader.readAsArrayBuffer(job.file.slice(offset, pieceEnd)));
        job.pieceAt = offset;
      }
      bytes = job.piece.subarray(offset - job.pieceAt, end - job.pieceAt);
      if (bytes.length !== end - offset) return -1;
    } catch (e) {
      return -1;
    }
    heap.set(bytes, data);
    countRead(offset, bytes.length);
    return bytes.length;
  },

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

  // The page tells for each output the run saved before whether it came
  // from this same input.
  pageEarlier(nameBytes) {
    const output = decoder.decode(nameBytes);
    const earlier = job.saved.find((s) => s.output === output);
    if (!earlier) return 0;
    return earlier.same ? 1 : 2;
  },

  pageKeep(nameBytes) {
    if (job.quiet) return;
    job.output = decoder.decode(nameBytes);
    job.blob = new Blob(job.blobs, {type: 'application/octet-stream'});
  },
});

// A job: the file \a file converted under the name \a name in a run that
// saved \a saved before; read ahead by the page when \a fed.
function newJob(file, name, saved, fed, quiet) {
  return {
    file: file, name: name, saved: saved, feed: fed ? new Feed() : null,
    quiet: quiet, blobs: [], output: null, blob: null,
    read: 0, told: 0, reached: 0, toRead: file.size, piece: null, pieceAt: 0,
  };
}

// Converts the file of the job set; true when it was converted.
async function convertJob(core) {
  if (!kReadAhead) {
    return core.ccall('mirtalon_convert', 'number', ['string'], [job.name]) === 1;
  }
  const name = core.allocateUTF8(job.name);
  const ok = (await convertAhead(name)) === 1;
  core._free(name);
  return ok;
}

async function convert(message) {
  job = newJob(message.file, message.name, message.saved, kReadAhead, false);
  const core = await loaded;
  const ok = await convertJob(core);
  postMessage({type: 'converted', ok: ok, output: job.output, blob: job.blob,
               memory: core.HEAPU8.length});
  job = null;
}

function summarize(message) {
  return loaded.then((core) => {
    core._mirtalon_summary(message.converted, message.count);
    postMessage({type: 'summarized'});
  });
}

// \a name as a zip entry's name: no folder part, no control character
// (each made "_", as a browser makes a download's name).
function entryName(name) {
  return name.replace(/[\\/\x00-\x1f\x7f]/g, '_');
}

// The zip of the run's outputs, each deflated, written in pieces. Its
// entries are made as on Unix, regular files readable by all (0644): that
// way unzip reads their names as UTF-8.
async function zip(message) {
  const chunks = [];
  const archive = new fflate.Zip((error, data) => {
    if (error) throw error;
    chunks.push(data);
  });
  for (const output of message.outputs) {
    const entry = new fflate.ZipDeflate(entryName(output.name), {level: 6});
    entry.os = 3;
    entry.attrs = 0o100644 << 16;
    archive.add(entry);
    const blob = output.blob;
    if (blob.size === 0) entry.push(new Uint8Array(0), true);
    for (let at = 0; at < blob.size; at += kPiece) {
      const end = Math.min(at + kPiece, blob.size);
      entry.push(new Uint8Array(await blob.slice(at, end).arrayBuffer()),
                 end === blob.size);
    }
  }
  archive.end();
  postMessage({type: 'zipped', blob: new Blob(chunks, {type: 'application/zip'})});
}

// The browser compiles the core's code for a quick start first, and at its
// best only once it has run a while; a long conversion would run the quick
// code to its end. So when the worker starts it converts a made-up
// timetable, the example's trains many times over, and shows and keeps
// nothing of it; its first run also takes into use the room the output is
// gathered in.
async function warmUp(core) {
  const example = decodeBase64(WARM_UP);
  const trains = example.subarray(example.indexOf(10) + 1);
  const timetable = new Blob([example].concat(Array(kWarmUpCopies).fill(trains)));
  for (let i = 0; i < kWarmUpRuns; ++i) {
    job = newJob(timetable, 'warm.roz', [], false, true);
    await convertJob(core);
  }
  job = null;
}

self.addEventListener('securitypolicyviolation', (event) => {
  postMessage({type: 'violation',
               text: event.violatedDirective + ' ' + event.blockedURI});
});

const handlers = {convert: convert, summary: summarize, zip: zip};
let queue = loaded.then((core) => warmUp(core)).then(() => postMessage({type: 'ready'}));
onmessage = (event) => {
  const message = event.data;
  // Pieces of the file come while a file converts.
  if (message.type === 'input') {
    if (job !== null && job.feed !== null) job.feed.take(message);
  } else {
    queue = queue.then(() => handlers[message.type](message));
  }
};

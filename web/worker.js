// web/worker.js: the page's worker. It converts one file at a time with the
// core and writes the zip of a run's outputs. The build puts before this
// text the module's loader (createMirtalon), fflate, and the module itself
// (MIRTALON_WASM, in base64), so that nothing is fetched.
'use strict';

// Bytes asked of a blob being zipped, or compared, at a time.
const kPiece = 1 << 20;
// Bytes asked of the file being converted at a time: the core asks for a
// megabyte at a time, but every read of a file goes through the browser's
// own process, and fewer larger reads take much less time.
const kFilePiece = 16 << 20;
// Pieces of output kept as arrays before they go into a blob of their own.
const kPiecesPerBlob = 16;

const decoder = new TextDecoder();
const reader = new FileReaderSync();

// The conversion under way: the file and its name, the outputs its run has
// saved, the pieces written, the output kept, where progress was told.
let job = null;

function decodeBase64(text) {
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

// Whether two files hold the same bytes.
function sameBytes(a, b) {
  if (a === b) return true;
  if (a.size !== b.size) return false;
  for (let at = 0; at < a.size; at += kPiece) {
    const end = Math.min(at + kPiece, a.size);
    const x = new Uint8Array(reader.readAsArrayBuffer(a.slice(at, end)));
    const y = new Uint8Array(reader.readAsArrayBuffer(b.slice(at, end)));
    for (let i = 0; i < x.length; ++i) if (x[i] !== y[i]) return false;
  }
  return true;
}

const loaded = createMirtalon({
  wasmBinary: decodeBase64(MIRTALON_WASM),

  pageRead(offset, heap, data, size) {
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
    // A file is read through once, and a part of it again when its
    // encoding was settled by reading ahead: the bytes to read grow then.
    if (offset < job.reached) job.toRead += job.reached - offset;
    job.reached = offset + bytes.length;
    job.read += bytes.length;
    postMessage({type: 'progress', done: job.read, total: job.toRead});
    return bytes.length;
  },

  pageWrite(bytes) {
    job.parts.push(bytes);
    if (job.parts.length === kPiecesPerBlob) {
      job.blobs.push(new Blob(job.parts));
      job.parts = [];
    }
  },

  pageLine(bytes) {
    postMessage({type: 'line', text: decoder.decode(bytes)});
  },

  pageEarlier(nameBytes) {
    const output = decoder.decode(nameBytes);
    const earlier = job.saved.find((s) => s.output === output);
    if (!earlier) return 0;
    return earlier.name === job.name && sameBytes(earlier.file, job.file) ? 1 : 2;
  },

  pageKeep(nameBytes) {
    job.output = decoder.decode(nameBytes);
    job.blob = new Blob(job.blobs.concat(job.parts),
                        {type: 'application/octet-stream'});
  },
});

function convert(message) {
  job = {
    file: message.file, name: message.name, saved: message.saved,
    parts: [], blobs: [], output: null, blob: null,
    read: 0, reached: 0, toRead: message.file.size, piece: null, pieceAt: 0,
  };
  return loaded.then((core) => {
    const ok = core.ccall('mirtalon_convert', 'number', ['string'],
                          [message.name]) === 1;
    postMessage({type: 'converted', ok: ok, output: job.output, blob: job.blob});
    job = null;
  });
}

function summarize(message) {
  return loaded.then((core) => {
    core._mirtalon_summary(message.converted, message.count);
    postMessage({type: 'summarized'});
  });
}

// The zip of the run's outputs, each deflated, written in pieces.
function zip(message) {
  const chunks = [];
  const archive = new fflate.Zip((error, data) => {
    if (error) throw error;
    chunks.push(data);
  });
  for (const output of message.outputs) {
    const entry = new fflate.ZipDeflate(output.name, {level: 6});
    archive.add(entry);
    const blob = output.blob;
    if (blob.size === 0) entry.push(new Uint8Array(0), true);
    for (let at = 0; at < blob.size; at += kPiece) {
      const end = Math.min(at + kPiece, blob.size);
      entry.push(new Uint8Array(reader.readAsArrayBuffer(blob.slice(at, end))),
                 end === blob.size);
    }
  }
  archive.end();
  postMessage({type: 'zipped', blob: new Blob(chunks, {type: 'application/zip'})});
}

const handlers = {convert: convert, summary: summarize, zip: zip};
let queue = loaded.then(() => postMessage({type: 'ready'}));
onmessage = (event) => {
  queue = queue.then(() => handlers[event.data.type](event.data));
};

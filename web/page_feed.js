// web/page_feed.js: the page's side of reading a file: each piece read
// afresh and sent to the worker, from where the worker asks; and what the
// worker is told of a run's earlier outputs.
'use strict';
(() => {
  // Bytes of a file sent to the worker at a time, and how many such pieces
  // may be on their way at once.
  const kFeedPiece = 4 << 20;
  const kFeedAhead = 3;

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

  Object.assign(mirtalon, {Feeder, earlierOutputs});
})();

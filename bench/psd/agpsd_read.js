// Prints how long ag-psd takes to read a PSD or PSB file with its layer pixels, in milliseconds.
// Usage: node agpsd_read.js MODULES_DIR FILE
const path = require('path');
const fs = require('fs');
const agpsd = require(path.join(process.argv[2], 'ag-psd'));
// Pixels only, no drawing: image data are plain arrays.
agpsd.initializeCanvas(() => { throw new Error('no canvas'); },
  (w, h) => ({ width: w, height: h, data: new Uint8ClampedArray(w * h * 4) }));
const buf = fs.readFileSync(process.argv[3]);
const t0 = process.hrtime.bigint();
agpsd.readPsd(buf, { useImageData: true, skipCompositeImageData: true, skipThumbnail: true });
console.log(Number(process.hrtime.bigint() - t0) / 1e6);

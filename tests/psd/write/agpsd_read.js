// Reads a PSD with ag-psd and dumps its tree as JSON, with each pixel layer's RGBA written
// beside it as layer_<n>.rgba (n counts pixel layers depth first, bottom first).
// Usage: node agpsd_read.js MODULES_DIR FILE OUT_DIR
const path = require('path');
const fs = require('fs');
const agpsd = require(path.join(process.argv[2], 'ag-psd'));
const out = process.argv[4];
// No canvas library: image data as plain arrays is all the reader needs.
agpsd.initializeCanvas(() => { throw new Error('no canvas'); },
                       (w, h) => ({ width: w, height: h, data: new Uint8ClampedArray(w * h * 4) }));
const psd = agpsd.readPsd(fs.readFileSync(process.argv[3]), { useImageData: true, skipThumbnail: true });
let n = 0;
let masks = 0;
function dump(layers) {
  return (layers || []).map(l => {
    const d = { name: l.name, hidden: !!l.hidden, opacity: l.opacity, blend: l.blendMode,
                clipping: !!l.clipping, left: l.left || 0, top: l.top || 0,
                right: l.right || 0, bottom: l.bottom || 0 };
    if (l.children) { d.children = dump(l.children); d.opened = !!l.opened; }
    else if (l.imageData) {
      d.pixels = n;
      fs.writeFileSync(path.join(out, 'layer_' + (n++) + '.rgba'), Buffer.from(l.imageData.data));
    }
    if (l.mask) d.mask = { left: l.mask.left || 0, top: l.mask.top || 0, right: l.mask.right || 0,
                           bottom: l.mask.bottom || 0, disabled: !!l.mask.disabled,
                           default: l.mask.defaultColor,
                           density: l.mask.userMaskDensity === undefined ? 1 : l.mask.userMaskDensity };
    if (l.mask && l.mask.imageData) {
      // ag-psd spreads a mask's gray over R, G and B; R alone is the mask.
      const src = l.mask.imageData.data;
      const gray = Buffer.alloc(src.length / 4);
      for (let i = 0; i < gray.length; i++) gray[i] = src[4 * i];
      d.mask.pixels = masks;
      fs.writeFileSync(path.join(out, 'mask_' + (masks++) + '.gray'), gray);
    }
    if (l.adjustment) d.adjustment = l.adjustment.type;
    if (l.vectorFill) { d.fill = l.vectorFill.type; if (l.vectorFill.style) d.fillStyle = l.vectorFill.style; }
    if (l.vectorMask) d.vectorMask = { invert: !!l.vectorMask.invert, disable: !!l.vectorMask.disable,
                                       paths: (l.vectorMask.paths || []).map(p => ({ open: !!p.open, knots: p.knots.length })) };
    if (l.protected) d.locks = l.protected;
    return d;
  });
}
const tree = { width: psd.width, height: psd.height, layers: dump(psd.children) };
fs.writeFileSync(path.join(out, 'tree.json'), JSON.stringify(tree));

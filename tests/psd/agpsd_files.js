// Writes layered PSD files with ag-psd and, beside each, ag-psd's own dump of the file it wrote
// (read back with readPsd): the oracle of the PSD reader tests.
// Usage: node agpsd_files.js MODULES_DIR OUT_DIR
const path = require('path');
const fs = require('fs');
const agpsd = require(path.join(process.argv[2], 'ag-psd'));
const out = process.argv[3];

function pixels(w, h, seed, alpha) {
  const data = new Uint8ClampedArray(w * h * 4);
  for (let y = 0; y < h; y++)
    for (let x = 0; x < w; x++) {
      const i = (y * w + x) * 4;
      data[i] = (x * 7 + seed * 31) & 255;
      data[i + 1] = (y * 5 + seed * 17) & 255;
      data[i + 2] = (x + y + seed * 3) & 255;
      data[i + 3] = alpha === undefined ? ((x * 3 + y) % 5 === 0 ? 0 : 255) : alpha;
    }
  return { width: w, height: h, data };
}
function gray(w, h, seed) {
  const d = pixels(w, h, seed, 255);
  for (let i = 0; i < d.data.length; i += 4) { d.data[i + 1] = d.data[i]; d.data[i + 2] = d.data[i]; }
  return d;
}
function layer(name, l, t, w, h, seed, extra) {
  return Object.assign({ name, left: l, top: t, right: l + w, bottom: t + h, imageData: pixels(w, h, seed) }, extra || {});
}

const blends = ['pass through', 'normal', 'dissolve', 'darken', 'multiply', 'color burn', 'linear burn',
  'darker color', 'lighten', 'screen', 'color dodge', 'linear dodge', 'lighter color', 'overlay',
  'soft light', 'hard light', 'vivid light', 'linear light', 'pin light', 'hard mix', 'difference',
  'exclusion', 'subtract', 'divide', 'hue', 'saturation', 'color', 'luminosity'];

const W = 64, H = 48;
const files = {};

files['tree.psd'] = {
  width: W, height: H, imageData: pixels(W, H, 99, 255),
  children: [
    layer('Bottom', 0, 0, W, H, 1),
    { name: 'Outer', opened: true, blendMode: 'pass through', children: [
      layer('In outer', 3, 4, 20, 10, 2, { opacity: 0.5 }),
      { name: 'Inner', opened: false, blendMode: 'multiply', opacity: 0.75, children: [
        layer('Deep 1', -5, -6, 30, 20, 3, { hidden: true }),
        layer('Deep 2', 40, 30, 40, 30, 4, { clipping: true }),
      ] },
      layer('Ünïcode name ✓', 10, 10, 5, 5, 5, { fillOpacity: 0.25 }),
    ] },
    layer('Locked', 1, 1, 8, 8, 6, { protected: { transparency: true, composite: true, position: true } }),
    layer('Masked', 5, 5, 30, 30, 7, { mask: { left: 8, top: 9, right: 28, bottom: 25, defaultColor: 0,
      imageData: gray(20, 16, 8) } }),
    layer('Masked off', 5, 5, 10, 10, 9, { mask: { left: 0, top: 0, right: 4, bottom: 4, defaultColor: 255,
      disabled: true, imageData: gray(4, 4, 10) } }),
    layer('Vector masked', 0, 0, 20, 20, 11, { vectorMask: { paths: [{ open: false, knots: [
      { linked: true, points: [2, 2, 2, 2, 2, 2] }, { linked: true, points: [18, 2, 18, 2, 18, 2] },
      { linked: true, points: [18, 18, 18, 18, 18, 18] }, { linked: true, points: [2, 18, 2, 18, 2, 18] }] }] } }),
  ],
};

files['blends.psd'] = {
  width: 16, height: 16,
  children: blends.filter(b => b !== 'pass through').map((b, i) => layer('B ' + b, i % 8, i % 4, 8, 8, i, { blendMode: b })),
};

files['adjust.psd'] = {
  width: 32, height: 32,
  children: [
    layer('Base', 0, 0, 32, 32, 1),
    { name: 'Levels', adjustment: { type: 'levels', rgb: { shadowInput: 10, highlightInput: 240, shadowOutput: 5, highlightOutput: 250, midtoneInput: 1.2 } } },
    { name: 'Curves', adjustment: { type: 'curves', rgb: [{ input: 0, output: 0 }, { input: 128, output: 150 }, { input: 255, output: 255 }] } },
    { name: 'Brightness', adjustment: { type: 'brightness/contrast', brightness: 20, contrast: -10 } },
    { name: 'Hue', adjustment: { type: 'hue/saturation', master: { hue: 10, saturation: 20, lightness: -5 } } },
    { name: 'Balance', adjustment: { type: 'color balance', midtones: { cyanRed: 10, magentaGreen: -5, yellowBlue: 3 }, preserveLuminosity: true } },
    { name: 'Invert', adjustment: { type: 'invert' } },
    { name: 'Threshold', adjustment: { type: 'threshold', level: 100 } },
    { name: 'Posterize', adjustment: { type: 'posterize', levels: 6 } },
    { name: 'Exposure', adjustment: { type: 'exposure', exposure: 0.5, offset: 0.01, gamma: 1.1 } },
    { name: 'Vibrance', adjustment: { type: 'vibrance', vibrance: 30, saturation: -10 } },
    { name: 'BW', adjustment: { type: 'black & white', reds: 41, yellows: 61, greens: 42, cyans: 63, blues: 24, magentas: 85, useTint: false } },
    { name: 'Photo', adjustment: { type: 'photo filter', color: { r: 250, g: 100, b: 0 }, density: 40, preserveLuminosity: true } },
    { name: 'Mixer', adjustment: { type: 'channel mixer', monochrome: false, red: { red: 90, green: 10, blue: 0, constant: 0 } } },
    { name: 'Gradient map', adjustment: { type: 'gradient map', name: 'g', gradientType: 'solid', colorStops: [
      { color: { r: 0, g: 0, b: 0 }, location: 0, midpoint: 0.5 }, { color: { r: 255, g: 128, b: 0 }, location: 0.75, midpoint: 0.5 }],
      opacityStops: [{ opacity: 1, location: 0, midpoint: 0.5 }, { opacity: 1, location: 1, midpoint: 0.5 }] } },
    { name: 'Selective', adjustment: { type: 'selective color', reds: { c: 10, m: 0, y: 0, k: 0 } } },
    { name: 'Solid fill', vectorFill: { type: 'color', color: { r: 255, g: 0, b: 0 } } },
    // ag-psd's own units: locations and midpoints as fractions of the gradient, scale 1 = 100 %.
    { name: 'Gradient fill', vectorFill: { type: 'solid', angle: 45, scale: 0.8, style: 'radial', colorStops: [
      { color: { r: 0, g: 0, b: 255 }, location: 0, midpoint: 0.5 }, { color: { r: 255, g: 255, b: 255 }, location: 0.25, midpoint: 0.5 }],
      opacityStops: [{ opacity: 1, location: 0, midpoint: 0.5 }, { opacity: 0.5, location: 1, midpoint: 0.5 }] } },
    layer('Text', 2, 2, 10, 6, 12, { text: { text: 'Hello\rworld', transform: [1, 0, 0, 1, 2, 8], style: { fontSize: 12, font: { name: 'ArialMT' } } } }),
  ],
};

function dumpLayers(list) {
  return (list || []).map(l => {
    const d = { name: l.name, blendMode: l.blendMode, opacity: l.opacity, hidden: !!l.hidden,
      left: l.left || 0, top: l.top || 0, right: l.right || 0, bottom: l.bottom || 0,
      clipping: !!l.clipping, fillOpacity: l.fillOpacity === undefined ? 1 : l.fillOpacity };
    if (l.children) { d.kind = 'group'; d.opened = l.opened !== false; d.children = dumpLayers(l.children); }
    else if (l.adjustment) d.kind = 'adjustment:' + l.adjustment.type;
    else if (l.vectorFill) d.kind = 'fill:' + l.vectorFill.type;
    else if (l.text) { d.kind = 'text'; d.text = l.text.text; }
    else d.kind = 'pixel';
    // The gradient as ag-psd reads it back from the file, in its own units.
    const grad = l.vectorFill && l.vectorFill.type === 'solid' ? l.vectorFill
      : l.adjustment && l.adjustment.type === 'gradient map' ? l.adjustment : null;
    if (grad) d.gradient = {
      colorStops: grad.colorStops.map(s => ({ location: s.location, midpoint: s.midpoint, color: [s.color.r, s.color.g, s.color.b] })),
      opacityStops: (grad.opacityStops || []).map(s => ({ location: s.location, opacity: s.opacity })),
      scale: l.vectorFill ? l.vectorFill.scale : null, angle: l.vectorFill ? l.vectorFill.angle : null,
      style: l.vectorFill ? l.vectorFill.style : null };
    if (l.mask) d.mask = { left: l.mask.left || 0, top: l.mask.top || 0, right: l.mask.right || 0,
      bottom: l.mask.bottom || 0, defaultColor: l.mask.defaultColor || 0, disabled: !!l.mask.disabled };
    if (l.vectorMask) d.vectorMask = { knots: l.vectorMask.paths.map(p => p.knots.length), invert: !!l.vectorMask.invert };
    if (l.protected) d.locks = { transparency: !!l.protected.transparency, composite: !!l.protected.composite, position: !!l.protected.position };
    return d;
  });
}

for (const [name, psd] of Object.entries(files)) {
  const buf = agpsd.writePsdBuffer(psd, { generateThumbnail: false, invalidateTextLayers: false });
  fs.writeFileSync(path.join(out, name), buf);
  const back = agpsd.readPsd(buf, { skipLayerImageData: true, skipCompositeImageData: true, skipThumbnail: true });
  fs.writeFileSync(path.join(out, name + '.json'), JSON.stringify({ width: back.width, height: back.height, children: dumpLayers(back.children) }, null, 1));
}

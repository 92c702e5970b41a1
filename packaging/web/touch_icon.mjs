// Draws a game's icon for a home screen from its largest icon the build made: scaled down to the
// size asked by averaging the pixels under each one (as the build scales the game's own icons, so
// that thin lines stay), laid on the page's background and saved without transparency (iOS fills
// a transparent icon black).
//   node touch_icon.mjs <icon.png> <size> <background #rrggbb or #rgb> <out.png>
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname } from 'node:path';
import { deflateSync, inflateSync } from 'node:zlib';

const PNG_SIGNATURE = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
// The PNG colour types read (truecolour, with and without alpha) and their channels a pixel.
const CHANNELS = { 2: 3, 6: 4 };
const TRUECOLOUR = 2;
const OPAQUE = 255;

// The CRC-32 of PNG chunks, a byte at a time from a table.
const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

// The CRC-32 of the bytes.
function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = CRC_TABLE[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

// The Paeth predictor of a PNG row filter.
function paeth(a, b, c) {
  const p = a + b - c;
  const pa = Math.abs(p - a);
  const pb = Math.abs(p - b);
  const pc = Math.abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// Reads an 8-bit truecolour PNG without interlace: its width, height and RGBA pixels.
function readPng(file) {
  const png = readFileSync(file);
  if (!png.subarray(0, 8).equals(PNG_SIGNATURE)) throw new Error(`${file} is not a PNG`);
  let at = 8;
  let header = null;
  const data = [];
  while (at < png.length) {
    const length = png.readUInt32BE(at);
    const type = png.toString('latin1', at + 4, at + 8);
    const body = png.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') header = { width: body.readUInt32BE(0), height: body.readUInt32BE(4), depth: body[8], colour: body[9], interlace: body[12] };
    if (type === 'IDAT') data.push(body);
    at += 12 + length;
  }
  const channels = header && CHANNELS[header.colour];
  if (!channels || header.depth !== 8 || header.interlace !== 0) throw new Error(`${file} is not an 8-bit truecolour PNG without interlace`);
  const raw = inflateSync(Buffer.concat(data));
  const stride = header.width * channels;
  const rows = Buffer.alloc(stride * header.height);
  for (let y = 0; y < header.height; y++) {
    const filter = raw[y * (stride + 1)];
    for (let i = 0; i < stride; i++) {
      const x = raw[y * (stride + 1) + 1 + i];
      const left = i >= channels ? rows[y * stride + i - channels] : 0;
      const up = y > 0 ? rows[(y - 1) * stride + i] : 0;
      const upLeft = y > 0 && i >= channels ? rows[(y - 1) * stride + i - channels] : 0;
      const predicted = [0, left, up, (left + up) >> 1, paeth(left, up, upLeft)][filter];
      rows[y * stride + i] = (x + predicted) & 0xff;
    }
  }
  const rgba = Buffer.alloc(header.width * header.height * 4);
  for (let p = 0; p < header.width * header.height; p++) {
    for (let c = 0; c < 4; c++) rgba[4 * p + c] = c < channels ? rows[p * channels + c] : OPAQUE;
  }
  return { width: header.width, height: header.height, rgba };
}

// The square RGBA picture scaled to size x size RGB on the background: each pixel the average of
// the source pixels under it, each laid on the background by its alpha.
function scaleOnto(picture, size, background) {
  const from = picture.width;
  const rgb = Buffer.alloc(size * size * 3);
  for (let ty = 0; ty < size; ty++) {
    for (let tx = 0; tx < size; tx++) {
      const x0 = Math.floor(tx * from / size);
      const x1 = Math.max(x0 + 1, Math.floor((tx + 1) * from / size));
      const y0 = Math.floor(ty * from / size);
      const y1 = Math.max(y0 + 1, Math.floor((ty + 1) * from / size));
      const sum = [0, 0, 0];
      for (let y = y0; y < y1; y++) {
        for (let x = x0; x < x1; x++) {
          const i = 4 * (y * from + x);
          const alpha = picture.rgba[i + 3] / OPAQUE;
          for (let c = 0; c < 3; c++) sum[c] += picture.rgba[i + c] * alpha + background[c] * (1 - alpha);
        }
      }
      const n = (x1 - x0) * (y1 - y0);
      for (let c = 0; c < 3; c++) rgb[3 * (ty * size + tx) + c] = Math.round(sum[c] / n);
    }
  }
  return rgb;
}

// One PNG chunk: its length, type, body and CRC.
function chunk(type, body) {
  const typed = Buffer.concat([Buffer.from(type, 'latin1'), body]);
  const length = Buffer.alloc(4);
  length.writeUInt32BE(body.length);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(typed));
  return Buffer.concat([length, typed, crc]);
}

// A size x size 8-bit truecolour PNG (no alpha) of the RGB pixels.
function writePng(file, size, rgb) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header[8] = 8;
  header[9] = TRUECOLOUR;
  const raw = Buffer.alloc(size * (3 * size + 1));
  for (let y = 0; y < size; y++) rgb.copy(raw, y * (3 * size + 1) + 1, 3 * size * y, 3 * size * (y + 1));
  mkdirSync(dirname(file), { recursive: true });
  writeFileSync(file, Buffer.concat([PNG_SIGNATURE, chunk('IHDR', header), chunk('IDAT', deflateSync(raw)), chunk('IEND', Buffer.alloc(0))]));
}

// The colour #rgb or #rrggbb as [r, g, b].
function colour(text) {
  const hex = text.replace(/^#/, '');
  const full = hex.length === 3 ? hex.split('').map((d) => d + d).join('') : hex;
  if (!/^[0-9a-fA-F]{6}$/.test(full)) throw new Error(`${text} is not a colour #rgb or #rrggbb`);
  return [0, 2, 4].map((i) => parseInt(full.slice(i, i + 2), 16));
}

const [source, sizeText, backgroundText, out] = process.argv.slice(2);
if (!out) {
  console.error('usage: node touch_icon.mjs <icon.png> <size> <background> <out.png>');
  process.exit(2);
}
const picture = readPng(source);
const size = Number(sizeText);
if (picture.width !== picture.height || !(size > 0 && size <= picture.width)) {
  console.error(`touch_icon.mjs: ${source} (${picture.width}x${picture.height}) is not a square of at least ${size} pixels`);
  process.exit(1);
}
writePng(out, size, scaleOnto(picture, size, colour(backgroundText)));

// Writes the speech-decoder test material into out/: for each test signal and
// encoder rate a stream <signal>_<rate>.silk, and for each output rate the
// oracle's PCM <signal>_<rate>_to_<out>.pcm (16-bit little-endian mono).
// Four edited streams follow, built from the speech streams: lost_<rate>
// (some payloads replaced by empty ones, which the oracle conceals),
// damaged_<rate> (some payloads replaced by random bytes or cut short),
// short_<rate> (some payloads cut to 0-3 bytes, which the oracle decodes,
// fails and conceals) and switch (payload runs taken in turn from the four
// rates).
// The oracle package is used as a black box through encode() and decode() only.
// Signals come from a seeded generator, so the material is the same on every run.
import { encode, decode } from 'silk-wasm';
import { mkdir, writeFile, readFile, access } from 'node:fs/promises';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const outDir = join(here, 'out');
const encodeRates = [8000, 12000, 16000, 24000];
const decodeRates = [8000, 16000, 22050, 24000, 32000, 44100, 48000];

function lcg(seed) {
  let s = seed >>> 0;
  return () => {
    s = (Math.imul(s, 1664525) + 1013904223) >>> 0;
    return s / 4294967296;
  };
}

function toPcm(samples) {
  const pcm = new Int16Array(samples.length);
  for (let i = 0; i < samples.length; i++) {
    pcm[i] = Math.max(-32768, Math.min(32767, Math.round(samples[i])));
  }
  return Buffer.from(pcm.buffer);
}

// Speech-like: a harmonic source whose pitch sweeps 90-260 Hz, formant-ish
// amplitude shaping, noise bursts (fricatives) and silences between "words".
function speechLike(rate, seconds, seed) {
  const rnd = lcg(seed);
  const n = Math.round(rate * seconds);
  const x = new Float64Array(n);
  let phase = 0;
  for (let i = 0; i < n; i++) {
    const t = i / rate;
    const seg = Math.floor(t / 0.35) % 6;
    const f0 = 90 + 170 * (0.5 + 0.5 * Math.sin(2 * Math.PI * 0.7 * t));
    phase += 2 * Math.PI * f0 / rate;
    let v = 0;
    if (seg <= 2) {
      for (let h = 1; h * f0 < Math.min(rate / 2, 4000); h++) {
        const formant = Math.exp(-Math.pow((h * f0 - 700 - 500 * seg) / 600, 2)) + 0.3 / h;
        v += formant * Math.sin(h * phase);
      }
      v *= 4000 * (0.6 + 0.4 * Math.sin(2 * Math.PI * 3 * t));
    } else if (seg === 3) {
      v = 3000 * (rnd() * 2 - 1);
    } else if (seg === 4) {
      v = 20 * (rnd() * 2 - 1);
    }
    x[i] = v;
  }
  return x;
}

function whiteNoise(rate, seconds, seed) {
  const rnd = lcg(seed);
  const n = Math.round(rate * seconds);
  const x = new Float64Array(n);
  for (let i = 0; i < n; i++) x[i] = 8000 * (rnd() * 2 - 1);
  return x;
}

function chirp(rate, seconds) {
  const n = Math.round(rate * seconds);
  const x = new Float64Array(n);
  const f1 = 50, f2 = rate * 0.45;
  for (let i = 0; i < n; i++) {
    const t = i / rate;
    const f = f1 * Math.pow(f2 / f1, t / seconds);
    x[i] = 10000 * Math.sin(2 * Math.PI * f1 * seconds / Math.log(f2 / f1) * (f / f1 - 1));
  }
  return x;
}

const signals = {
  speech: (rate) => speechLike(rate, 4.2, 11),
  noise: (rate) => whiteNoise(rate, 1.5, 23),
  chirp: (rate) => chirp(rate, 2.0),
};

async function exists(p) {
  try { await access(p); return true; } catch { return false; }
}

await mkdir(outDir, { recursive: true });
const stamp = join(outDir, 'complete-v3.stamp');
if (await exists(stamp)) {
  console.log('silk material: up to date');
  process.exit(0);
}
let files = 0;
for (const [name, make] of Object.entries(signals)) {
  for (const rate of encodeRates) {
    const base = `${name}_${rate}`;
    const stream = (await encode(toPcm(make(rate)), rate)).data;
    await writeFile(join(outDir, `${base}.silk`), stream);
    files++;
    for (const out of decodeRates) {
      const pcm = (await decode(stream, out)).data;
      await writeFile(join(outDir, `${base}_to_${out}.pcm`), pcm);
      files++;
    }
  }
}
function splitStream(file) {
  let p = file[0] === 2 ? 10 : 9;
  const head = file.subarray(0, p);
  const payloads = [];
  while (p + 2 <= file.length) {
    const n = file.readUInt16LE(p);
    if (p + 2 + n > file.length) break;
    payloads.push(file.subarray(p + 2, p + 2 + n));
    p += 2 + n;
  }
  return { head, payloads };
}

function joinStream(head, payloads) {
  const parts = [head];
  for (const pl of payloads) {
    const size = Buffer.alloc(2);
    size.writeUInt16LE(pl.length);
    parts.push(size, pl);
  }
  return Buffer.concat(parts);
}

async function writeEdited(name, stream) {
  await writeFile(join(outDir, `${name}.silk`), stream);
  files++;
  for (const out of decodeRates) {
    const pcm = (await decode(stream, out)).data;
    await writeFile(join(outDir, `${name}_to_${out}.pcm`), pcm);
    files++;
  }
}

const speech = {};
for (const rate of encodeRates) {
  speech[rate] = splitStream(await readFile(join(outDir, `speech_${rate}.silk`)));
}
for (const rate of encodeRates) {
  const { head, payloads } = speech[rate];
  // single losses, a burst of four, and a loss right before the end
  const lost = payloads.map((pl, i) => ([12, 30, 31, 32, 33, 57, 90, 140, 141, 200].includes(i) ? Buffer.alloc(0) : pl));
  await writeEdited(`lost_${rate}`, joinStream(head, lost));

  const rnd = lcg(rate);
  const damaged = payloads.map((pl, i) => {
    if (i === 20 || i === 75 || i === 150) {
      const junk = Buffer.alloc(40 + (i % 23));
      for (let k = 0; k < junk.length; k++) junk[k] = Math.floor(rnd() * 256);
      return junk;
    }
    if (i === 45 || i === 120) return pl.subarray(0, pl.length >> 1);
    return pl;
  });
  await writeEdited(`damaged_${rate}`, joinStream(head, damaged));

  // payloads cut to 0-3 bytes, alone and in runs, and right after damage
  const cuts = new Map([[14, 0], [22, 1], [23, 1], [35, 2], [48, 3], [49, 0], [60, 3], [61, 2], [62, 1], [63, 0],
                        [80, 0], [81, 0], [82, 0], [110, 3], [130, 2], [160, 1], [185, 3]]);
  const short = payloads.map((pl, i) => (cuts.has(i) ? pl.subarray(0, cuts.get(i)) : pl));
  await writeEdited(`short_${rate}`, joinStream(head, short));
}
{
  const order = [16000, 24000, 8000, 12000, 24000, 16000, 8000];
  const mixed = [];
  for (let run = 0; run < order.length; run++) {
    const src = speech[order[run]].payloads;
    for (let i = run * 25; i < run * 25 + 25 && i < src.length; i++) mixed.push(src[i]);
  }
  await writeEdited('switch', joinStream(speech[16000].head, mixed));
}
await writeFile(stamp, `${files} files\n`);
console.log(`silk material: ${files} files written to ${outDir}`);

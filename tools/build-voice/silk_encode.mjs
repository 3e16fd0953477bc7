// Encodes 16-bit little-endian mono PCM files into SILK streams with the
// reference codec package, used as a black box through encode() only; the
// voice builder calls it for databases of codec 14.
//   node silk_encode.mjs MODULES_DIR RATE FILE.pcm...   writes FILE.silk beside each
import { createRequire } from 'node:module';
import { readFile, writeFile } from 'node:fs/promises';
import { join } from 'node:path';

const [modules, rateText, ...files] = process.argv.slice(2);
const require = createRequire(join(modules, '..', 'silk_encode_resolver.js'));
const { encode } = require('silk-wasm');
const rate = Number(rateText);
for (const file of files) {
  const pcm = await readFile(file);
  const out = await encode(pcm, rate);
  await writeFile(file.replace(/\.pcm$/, '.silk'), Buffer.from(out.data));
}

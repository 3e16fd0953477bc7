// Speed of the reference decoder on the speech streams of out/ (one per
// internal rate), decoding at the stream's own rate, as a multiple of real
// time. Run by scripts/silk-bench.sh next to bench/speech_bench.
import { decode } from 'silk-wasm';
import { readFile } from 'node:fs/promises';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
for (const rate of [8000, 12000, 16000, 24000]) {
  const stream = await readFile(join(here, 'out', `speech_${rate}.silk`));
  await decode(stream, rate);  // warm-up (compiles the module)
  let runs = 0, audio = 0;
  const start = process.hrtime.bigint();
  let elapsed = 0;
  while (elapsed < 1.0) {
    const r = await decode(stream, rate);
    audio += r.data.length / 2 / rate;
    runs++;
    elapsed = Number(process.hrtime.bigint() - start) / 1e9;
  }
  console.log(`reference decode speech_${rate}: ${(audio / elapsed).toFixed(0)}x real time (${runs} runs, ${elapsed.toFixed(2)} s)`);
}

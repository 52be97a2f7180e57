// Checks one Google Benchmark JSON result file: every benchmark ran without error and at least
// one gave a figure (a time or a counter). Prints what is wrong and exits 1 otherwise.
// Usage: node scripts/bench-result-check.mjs <results.json>
import { readFileSync } from 'node:fs';

const TIMING_KEYS = new Set(['real_time', 'cpu_time']);
const NOT_FIGURES = new Set([
  'name', 'family_index', 'per_family_instance_index', 'run_name', 'run_type', 'repetitions',
  'repetition_index', 'threads', 'iterations', 'time_unit', 'aggregate_name', 'aggregate_unit',
  'error_occurred', 'error_message', 'skipped', 'label',
]);

function problems(file) {
  let results;
  try {
    results = JSON.parse(readFileSync(file, 'utf8'));
  } catch (error) {
    return [`no readable results (${error.message})`];
  }
  const benchmarks = Array.isArray(results.benchmarks) ? results.benchmarks : [];
  const out = benchmarks
    .filter((b) => b.error_occurred || b.skipped)
    .map((b) => `${b.name}: ${b.error_message ?? b.skip_message ?? 'skipped'}`);
  const figured = benchmarks.filter(
    (b) => !b.error_occurred && !b.skipped && Object.entries(b).some(
      ([key, value]) => !NOT_FIGURES.has(key) && typeof value === 'number' && Number.isFinite(value) &&
        (TIMING_KEYS.has(key) ? value > 0 : true),
    ),
  );
  if (figured.length === 0) out.push('no benchmark gave a figure');
  return out;
}

const found = problems(process.argv[2]);
if (found.length) {
  console.log(found.join('; '));
  process.exit(1);
}

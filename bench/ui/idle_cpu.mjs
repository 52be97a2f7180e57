// Idle CPU of the whole process tree (main, WebKit web and network processes) with the window
// shown and with it hidden (a login start with "start minimised"), over BENCH_IDLE_SECONDS (60) of
// wall time after the page settled. Run under xvfb-run; software rendering as on machines
// without a GPU. Targets: shown < 2 % of one core, hidden < 0.2 %.
import { setTimeout as sleep } from 'node:timers/promises';
import { FakeService } from '../../tests/e2e/support/fake_service.mjs';
import { Profile } from '../../tests/e2e/support/profile.mjs';
import { WindowApp } from '../../tests/e2e/support/window_app.mjs';
import { FIRST_SCREEN } from '../../tests/e2e/window/screens.mjs';
import { cpuBetween, treeCpu } from './proc_cpu.mjs';

const SECONDS = Number(process.env.BENCH_IDLE_SECONDS ?? 60);
// Rest once the first screen shows. The start's three pulses (5.4 s) and first polls are over after
// 15 s, but the web engine goes on compiling and collecting what the start left behind for about
// two minutes: a window at rest begins after that.
const SETTLE_MS = Number(process.env.BENCH_SETTLE_MS ?? 120_000);

async function measure(label, { settings, args = [] }) {
  const profile = new Profile();
  const service = await FakeService.start();
  profile.writeSettings(settings);
  const app = await WindowApp.start(profile, service.baseUrl, { args });
  try {
    await app.waitFor(FIRST_SCREEN.ready);
    await sleep(SETTLE_MS);
    const before = treeCpu(app.child.pid);
    const started = process.hrtime.bigint();
    await sleep(SECONDS * 1000);
    const after = treeCpu(app.child.pid);
    const wall = Number(process.hrtime.bigint() - started) / 1e9;
    const used = cpuBetween(before, after);
    const percentOf = (seconds) => `${((seconds / wall) * 100).toFixed(3)} %`;
    const percent = (used.total / wall) * 100;
    const parts = Object.entries(used.byProcess).map(([name, seconds]) => `${name.split(' ').slice(1).join(' ')} ${percentOf(seconds)}`);
    // The web process of a hidden window ends inside the minute once the window lets its page go.
    if (used.ended > 0) parts.push(`ended meanwhile ${percentOf(used.ended)}`);
    console.log(`idle CPU, window ${label}: ${percent.toFixed(3)} % of one core over ${wall.toFixed(1)} s (${parts.join(', ')})`);
  } finally {
    await app.close();
    await service.close();
    profile.remove();
  }
}

await measure('shown', { settings: FIRST_SCREEN.settings });
await measure('hidden', { settings: { ...FIRST_SCREEN.settings, launch_minimized: true }, args: ['--autostart'] });

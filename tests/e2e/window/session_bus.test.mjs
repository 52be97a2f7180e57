// The window runs whatever the session bus offers: a bus that starts no service on demand, a
// disabled address, no bus at all (and nothing to autolaunch one), and a bus that goes away while
// the page is open. Each time the page answers, the Settings screen shows, the log says what is
// missing, and the process ends normally.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { createInterface } from 'node:readline';
import { test } from 'node:test';
import { FakeService } from '../support/fake_service.mjs';
import { Profile } from '../support/profile.mjs';
import { WindowApp } from '../support/window_app.mjs';
import { SMOKE_SCREENS } from './screens.mjs';

const settingsScreen = SMOKE_SCREENS.find((screen) => screen.name === 'settings');

// A session bus with no service to start on demand, on a socket in `dir`.
const BUS_WITHOUT_SERVICES = (dir) => `<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=${dir}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
`;

// Starts a bus of the test's own; resolves to { address, daemon }.
async function startBus(profile) {
  const dir = path.join(profile.root, 'bus');
  mkdirSync(dir, { recursive: true });
  writeFileSync(path.join(dir, 'bus.conf'), BUS_WITHOUT_SERVICES(dir));
  const daemon = spawn('dbus-daemon', [`--config-file=${dir}/bus.conf`, '--nofork', '--print-address=1'], {
    stdio: ['ignore', 'pipe', 'ignore'],
  });
  const [address] = await new Promise((resolve, reject) => {
    daemon.on('error', reject);
    daemon.on('exit', () => reject(new Error('dbus-daemon ended before it gave its address')));
    createInterface({ input: daemon.stdout }).once('line', (line) => resolve([line]));
  });
  return { address, daemon };
}

function stopBus(bus) {
  if (!bus || bus.daemon.exitCode !== null || bus.daemon.signalCode !== null) return Promise.resolve();
  const ended = new Promise((resolve) => bus.daemon.once('exit', resolve));
  bus.daemon.kill('SIGKILL');
  return ended;
}

const CASES = [
  { name: 'BusWithoutServices', bus: true, log: null },
  { name: 'BusGoesAwayWhileThePageIsOpen', bus: true, goes: true, log: '[startup] the session bus went away' },
  { name: 'DisabledAddress', env: { DBUS_SESSION_BUS_ADDRESS: 'disabled:' }, log: '[startup] no session bus' },
  // No address, no runtime folder with a bus in it, and no dbus-launch on the PATH to autolaunch one.
  { name: 'NoBus', env: { DBUS_SESSION_BUS_ADDRESS: undefined }, emptyPath: true, log: '[startup] no session bus' },
];

for (const c of CASES) {
  test(`SessionBus.${c.name}`, { timeout: 120_000 }, async () => {
    const profile = new Profile();
    const service = await FakeService.start();
    let app;
    let bus;
    try {
      profile.writeSettings(settingsScreen.settings);
      const env = { ...c.env };
      if (c.bus) {
        bus = await startBus(profile);
        env.DBUS_SESSION_BUS_ADDRESS = bus.address;
      }
      if (c.emptyPath) {
        env.PATH = path.join(profile.root, 'empty-path');
        mkdirSync(env.PATH, { recursive: true });
      }
      app = await WindowApp.start(profile, service.baseUrl, { env });
      await app.waitFor(settingsScreen.ready);
      if (c.goes) await stopBus(bus);
      for (const step of settingsScreen.steps) {
        await app.evaluate(step.run);
        await app.waitFor(step.until);
      }
      assert.ok(app.running, app.stderr);
      if (c.log) assert.ok(app.stderr.includes(c.log), app.stderr);
      assert.deepEqual(app.consoleErrors(), [], app.stderr);
    } finally {
      const exit = await app?.close();
      await stopBus(bus);
      await service.close();
      profile.remove();
      if (exit) assert.deepEqual(exit, { code: 0, signal: null }, app.stderr);
    }
  });
}

// Each screen group once in the real WebKitGTK window under Xvfb: it shows with no console error
// and its picture is kept in build/test-artifacts/window/.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { FakeService } from '../support/fake_service.mjs';
import { Profile } from '../support/profile.mjs';
import { WindowApp } from '../support/window_app.mjs';
import { ADMIN_SMOKE_SCREENS } from './admin_screens.mjs';
import { SMOKE_SCREENS } from './screens.mjs';

for (const screen of [...SMOKE_SCREENS, ...ADMIN_SMOKE_SCREENS]) {
  test(`WindowSmoke.${screen.name}`, { timeout: 120_000 }, async () => {
    const profile = new Profile();
    const service = await FakeService.start();
    let app;
    try {
      if (screen.settings) profile.writeSettings(screen.settings);
      if (screen.session) profile.writeSession(service.baseUrl, screen.session === true ? {} : screen.session);
      await screen.prepare?.(service);
      if (screen.seed) await profile.seed(screen.seed());
      app = await WindowApp.start(profile, service.baseUrl);
      await app.waitFor(screen.ready);
      for (const step of screen.steps ?? []) {
        await app.evaluate(step.run);
        await app.waitFor(step.until);
      }
      await screen.check?.(app);
      assert.equal(await app.evaluate('return location.origin;'), 'app://localhost');
      await app.screenshot(`smoke-${screen.name}`);
      assert.deepEqual(app.consoleErrors(), [], app.stderr);
    } finally {
      const exit = await app?.close();
      await service.close();
      profile.remove();
      if (exit) assert.equal(exit.code, 0, app.stderr);
    }
  });
}

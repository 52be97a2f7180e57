// One browser test against the real binary: see tests/e2e/README.md.
import path from 'node:path';
import { AppProcess } from './app_process.mjs';
import { BridgeRelay, BRIDGE_INIT_SCRIPT } from './bridge.mjs';
import { APP_ORIGIN, acquireBrowser, releaseBrowser, routeAppOrigin } from './browser.mjs';
import { Desktop } from './desktop.mjs';
import { FakeService } from './fake_service.mjs';
import { artefactDir } from './paths.mjs';
import { Profile } from './profile.mjs';

export { APP_ORIGIN };
export const VIEWPORT = { width: 1040, height: 720 };

class Harness {
  constructor() {
    this.consoleErrors = [];
    this.pageErrors = [];
    this.outsideRequests = [];
    this.allowed = [];
    this.cleanups = [];
  }

  async start(options) {
    this.profile = new Profile();
    this.cleanups.push(() => this.profile.remove());
    this.service = await FakeService.start();
    this.cleanups.push(() => this.service.close());
    if (options.display) {
      this.desktop = await Desktop.start();
      this.cleanups.push(() => this.desktop.close());
    }
    if (options.settings) this.profile.writeSettings(options.settings);
    if (options.session) this.profile.writeSession(this.service.baseUrl, options.session === true ? {} : options.session);
    if (options.seed) this.seeded = await this.profile.seed(options.seed);
    if (options.prepare) await options.prepare(this);

    this.options = options;
    await this.#startApp();
    this.cleanups.push(() => this.#endApp());

    this.cleanups.push(releaseBrowser);
    this.browser = await acquireBrowser();
    this.context = await this.browser.newContext({
      viewport: VIEWPORT,
      deviceScaleFactor: 1,
      locale: options.locale ?? 'en-US',
      timezoneId: options.timezone ?? 'UTC',
      colorScheme: options.colorScheme ?? 'light',
      reducedMotion: options.reducedMotion ?? 'no-preference',
    });
    this.cleanups.push(() => this.context.close());
    // The route and the bridge reach whichever binary runs now (see restartApp).
    await routeAppOrigin(this.context, { call: (cmd, args) => this.app.call(cmd, args) }, this.outsideRequests);
    this.page = await this.context.newPage();
    this.bridge = new BridgeRelay(this.app);
    await this.bridge.attach(this.page);
    await this.page.addInitScript(BRIDGE_INIT_SCRIPT);
    this.page.on('console', (message) => {
      if (message.type() === 'error') this.consoleErrors.push(message.text());
    });
    this.page.on('pageerror', (error) => this.pageErrors.push(String(error.stack ?? error)));
    if (options.clock) await this.page.clock.install(options.clock === true ? {} : options.clock);
    if (options.goto !== false) await this.goto('/');
  }

  async #startApp() {
    const { options } = this;
    const display = this.desktop ? { DISPLAY: this.desktop.display } : {};
    const env = { TZ: options.timezone ?? 'UTC', ...display, ...options.env };
    this.app = await AppProcess.start(this.profile, this.service.baseUrl, { env });
    this.app.on('bad-line', (line) => this.pageErrors.push(`orvalune wrote a line that is not JSON: ${line}`));
    if (options.probes) await this.app.value('test:probe_override', options.probes);
  }

  async #endApp() {
    const { code, signal } = await this.app.close();
    if (code !== 0 && !this.appMayFail) throw new Error(`orvalune ended with ${code ?? signal}:\n${this.app.process.tail()}`);
  }

  // Quits the binary in order and starts it again on the same profile, as a user who quits and
  // reopens the application: the page goes with the old process (its window) and `pathname`
  // opens in a fresh load against the new one. The browser's local storage stays, as the web
  // view's does.
  async restartApp(pathname = '/') {
    await this.page.goto('about:blank');
    await this.#endApp();
    await this.#startApp();
    this.bridge.reattach(this.app);
    await this.goto(pathname);
  }

  // Opens a path of the app origin and waits for the load.
  async goto(pathname) {
    await this.page.goto(APP_ORIGIN + pathname, { waitUntil: 'load' });
  }

  // Console errors matching `pattern` are expected by the test and do not fail it.
  allowConsoleError(pattern) {
    this.allowed.push(pattern);
  }

  // Keeps build/test-artifacts/e2e/<name>.png and <name>-dark.png (1040×720).
  async screenshot(name) {
    const dir = artefactDir('e2e');
    const shoot = async (file) => {
      await this.page.evaluate(() => document.fonts.ready.then(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)))));
      await this.page.screenshot({ path: path.join(dir, file), animations: 'disabled' });
    };
    await shoot(`${name}.png`);
    await this.page.emulateMedia({ colorScheme: 'dark' });
    await shoot(`${name}-dark.png`);
    await this.page.emulateMedia({ colorScheme: null });
  }

  // What makes the test fail although its own checks passed.
  faults() {
    const unexpected = this.consoleErrors.filter((text) => !this.allowed.some((p) => p.test(text)));
    return [
      ...unexpected.map((text) => `console error: ${text}`),
      ...this.pageErrors.map((text) => `page error: ${text}`),
      ...(this.bridge?.problems ?? []),
    ];
  }

  async close() {
    const failures = [];
    for (const cleanup of this.cleanups.reverse()) {
      try {
        await cleanup();
      } catch (error) {
        failures.push(error);
      }
    }
    if (failures.length) throw failures[0];
  }
}

// Runs `body(h)` against a fresh profile, fake service, binary and page; fails on any console
// error, page error or unscripted dialog, restart or updater call, and cleans everything up.
export async function withApp(options, body) {
  if (typeof options === 'function') [options, body] = [{}, options];
  const h = new Harness();
  try {
    await h.start(options);
    await body(h);
    const faults = h.faults();
    if (faults.length) throw new Error(`the page was not clean:\n${faults.join('\n')}`);
  } catch (error) {
    if (h.app) error.message += `\n--- orvalune stderr (tail) ---\n${h.app.process.tail(30)}`;
    throw error;
  } finally {
    await h.close();
  }
}

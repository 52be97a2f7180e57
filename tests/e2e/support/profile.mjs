// A profile of its own for each test: HOME, XDG_DATA_HOME and XDG_CONFIG_HOME in a fresh
// temporary folder, the files the application reads written as the integration tests write them,
// store rows seeded by the store's own code, and failures made real on disk.
import { execFile } from 'node:child_process';
import { chmodSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { binaries } from './paths.mjs';

export const APP_DIR_NAME = 'com.halvoric.vemtotracking';
const REQUIRED_SETTINGS = {
  theme: 'system',
  idle_threshold_s: 60,
  screenshot_interval_s: 300,
  screenshot_retention_days: 30,
  domain_only: false,
};
export const USER_ID = '6f1c2d3e-4b5a-4978-8a6b-5c4d3e2f1a0b';

export class Profile {
  constructor() {
    this.root = mkdtempSync(path.join(tmpdir(), 'orvalune-e2e-'));
    this.home = path.join(this.root, 'home');
    this.dataHome = path.join(this.root, 'data');
    this.configHome = path.join(this.root, 'config');
    this.appDataDir = path.join(this.dataHome, APP_DIR_NAME);
    mkdirSync(this.home, { recursive: true });
    mkdirSync(this.appDataDir, { recursive: true });
    chmodSync(this.appDataDir, 0o700);
  }

  // The sealed environment of the application: no display, no session bus, no proxy.
  env(backendUrl, extra = {}) {
    return {
      PATH: '/usr/bin:/bin',
      LANG: 'C.UTF-8',
      HOME: this.home,
      XDG_DATA_HOME: this.dataHome,
      XDG_CONFIG_HOME: this.configHome,
      KORVANE_BACKEND_URL: backendUrl,
      // The mark of scripts/with-xvfb, which finds by it whatever the application leaves running.
      ...(process.env.ORV_HARNESS_RUN ? { ORV_HARNESS_RUN: process.env.ORV_HARNESS_RUN } : {}),
      ...extra,
    };
  }

  file(...parts) {
    return path.join(this.appDataDir, ...parts);
  }

  // "settings.json": the members the file must have (at their defaults) and these; the
  // application fills in the rest.
  writeSettings(settings) {
    this.writeSettingsText(JSON.stringify({ ...REQUIRED_SETTINGS, ...settings }));
  }
  // Any text as "settings.json" (a damaged file, an old form).
  writeSettingsText(text) {
    writeFileSync(this.file('settings.json'), text);
  }

  // "session.json" of a signed-in user on `backendUrl`; `fields` replace the defaults.
  writeSession(backendUrl, fields = {}) {
    const session = {
      access_token: 'a0',
      refresh_token: 'r0',
      email: 'owner@example.com',
      business_id: null,
      display_name: 'Owner',
      username: 'owner',
      account_type: 'owner',
      user_id: USER_ID,
      workspaces: [],
      backend_url: backendUrl,
      ...fields,
    };
    writeFileSync(this.file('session.json'), JSON.stringify(session), { mode: 0o600 });
  }

  // A directory where the application must write a file: the write fails even for root.
  blockFile(...parts) {
    const target = this.file(...parts);
    rmSync(target, { force: true, recursive: true });
    mkdirSync(path.join(target, 'occupied'), { recursive: true });
    return target;
  }

  // Rows through tests/e2e/programs/seed_store; resolves to { directory, screenshots }.
  seed(rows) {
    return new Promise((resolve, reject) => {
      const child = execFile(binaries.seedStore, [this.appDataDir], { env: { PATH: '/usr/bin:/bin' } },
        (error, stdout, stderr) => {
          if (error) reject(new Error(`seed_store failed: ${stderr || error.message}`));
          else resolve(JSON.parse(stdout));
        });
      child.stdin.end(JSON.stringify(rows));
    });
  }

  // WebKit's helper processes may still be writing for a moment after the application left.
  remove() {
    rmSync(this.root, { force: true, recursive: true, maxRetries: 10, retryDelay: 200 });
  }
}

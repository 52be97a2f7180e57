import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { type FakeBridge, installFakeBridge } from '../bridge/fakeBridge';
import { LiveRegion } from '../components/LiveRegion';
import { useSettingsStore } from './useSettingsStore';
import { settingsFixture } from '../testing/fixtures';
import { type Mounted, mountRoot, unmountRoot } from '../testing/mount';
import SettingsScreen from '../settings/SettingsScreen';

const READ_ONLY_DATA = '[data-folder-not-writable] create /home/a/.local/share/v/settings.1.tmp: Read-only file system';
const READ_ONLY_EXPORT = '[folder-not-writable] create /media/ro/.activity_sample.csv.10917-1.tmp: Read-only file system';

let mounted: Mounted;
let fake: FakeBridge;
let saveFails: boolean;

beforeEach(async () => {
  vi.spyOn(console, 'info').mockImplementation(() => undefined);
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  saveFails = true;
  fake = installFakeBridge({
    'plugin:app|version': () => '1.7.22',
    browser_link: () => ({ port: 47615, token_active: true }),
    privacy_apps: () => [],
    get_settings: () => settingsFixture({ launch_on_login: false }),
    set_settings: () => (saveFails ? Promise.reject(READ_ONLY_DATA) : null),
  });
  mounted = await mountRoot();
});
afterEach(() => {
  unmountRoot(mounted);
  vi.restoreAllMocks();
});

// The settings screen on the root's real store, with the page's live region.
function Settings() {
  const { settings, updateSettings } = useSettingsStore(settingsFixture({ launch_on_login: false }));
  return (
    <>
      <SettingsScreen settings={settings} captureManaged={null} workspaceTracking={false} onChange={updateSettings} onOpenPermissions={() => {}} />
      <LiveRegion />
    </>
  );
}

const settle = () =>
  act(async () => {
    for (let i = 0; i < 30; i++) await Promise.resolve();
  });
const said = () => mounted.host.querySelector('[data-live-region]')!.textContent;
const launchSwitch = () => mounted.host.querySelector<HTMLInputElement>('input[aria-label="Start at login"]')!;
const toggle = async () => {
  launchSwitch().focus();
  await act(async () => launchSwitch().click());
  await settle();
};

describe('a save that fails is said, never silent', () => {
  it('a setting not saved: on screen, in the live region, the switch back and still focused', async () => {
    await act(async () => mounted.root.render(<Settings />));
    await settle();
    await toggle();
    const sentence = "The setting was not saved: the app's data folder cannot be written to. Check that the disk is not full or read-only, then try again.";
    expect(launchSwitch().checked).toBe(false);
    expect(mounted.host.querySelector('.vm-set__failure')!.textContent).toBe(
      `${sentence}Details: create /home/a/.local/share/v/settings.1.tmp: Read-only file system`,
    );
    expect(said()).toBe(sentence);
    expect(document.activeElement).toBe(launchSwitch());

    saveFails = false;
    await toggle();
    expect(launchSwitch().checked).toBe(true);
    expect(mounted.host.querySelector('.vm-set__failure')).toBeNull();
    expect(said()).toBe('Settings saved');
  });

  it('an export into a read-only folder says so and takes the focus to it', async () => {
    fake.handlers['plugin:dialog|open'] = () => '/media/ro';
    fake.handlers.export_csv = () => Promise.reject(READ_ONLY_EXPORT);
    await act(async () => mounted.root.render(<Settings />));
    await settle();
    const exportCsv = [...mounted.host.querySelectorAll('button')].find((b) => b.textContent === 'Export as CSV')!;
    exportCsv.focus();
    await act(async () => exportCsv.click());
    await settle();
    const alert = mounted.host.querySelector<HTMLElement>('[role="alert"]')!;
    expect(alert.textContent).toBe(
      'Nothing was exported: cannot write to this folder. Choose another folder.' +
        'Details: create /media/ro/.activity_sample.csv.10917-1.tmp: Read-only file system',
    );
    expect(document.activeElement).toBe(alert);
  });
});

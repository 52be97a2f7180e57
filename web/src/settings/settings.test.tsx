import { act } from 'react';
import type { Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { mountRoot, unmountRoot } from '../testing/mount';
import { type FakeBridge, installFakeBridge } from '../bridge/fakeBridge';
import type { CaptureManaged, Settings } from '../bridge/records';
import { settingsFixture } from '../testing/fixtures';
import { normalizeScreenshotMode } from './controls';
import SettingsScreen from './SettingsScreen';
import { customEntries, toggled, withAll, withTyped, without } from './skipList';

let host: HTMLElement;
let root: Root;
let fake: FakeBridge;
let patches: Partial<Settings>[];

const CATEGORIES = [
  { key: 'Chat', apps: ['Slack', 'Telegram'] },
  { key: 'Odd', apps: ['Vault'] },
];
const policy = (patch: Partial<CaptureManaged> = {}): CaptureManaged => ({
  managed: true,
  allow_employee_override: true,
  family: true,
  require_screenshots: true,
  require_browser_urls: false,
  require_activity_counts: true,
  browser_domain_only: false,
  screenshot_interval_s: 90,
  ...patch,
});

beforeEach(async () => {
  fake = installFakeBridge({
    'plugin:app|version': () => '1.7.22',
    browser_link: () => ({ port: 47615, token_active: true }),
    privacy_apps: () => CATEGORIES,
  });
  patches = [];
  ({ host, root } = await mountRoot());
});

afterEach(() => {
  unmountRoot({ host, root });
});

async function show(settings: Partial<Settings>, props: { captureManaged?: CaptureManaged | null; workspaceTracking?: boolean } = {}) {
  await act(async () =>
    root.render(
      <SettingsScreen
        settings={settingsFixture(settings)}
        captureManaged={props.captureManaged ?? null}
        workspaceTracking={props.workspaceTracking ?? false}
        onChange={async (patch) => {
          patches.push(patch);
          return true;
        }}
        onOpenPermissions={() => undefined}
      />,
    ),
  );
}

const rowValue = (title: string) =>
  [...host.querySelectorAll('.vm-row')].find((r) => r.querySelector('.vm-row__title')?.textContent === title)?.querySelector(
    '.vm-row__control',
  )?.textContent;
const button = (name: string) =>
  [...host.querySelectorAll('button')].find((b) => b.textContent === name || b.getAttribute('aria-label') === name)!;

describe('Skip list', () => {
  it.each([
    [['Slack'], ' slack ', null],
    [['Slack'], '   ', null],
    [['Slack'], ' Zalo ', ['Slack', 'Zalo']],
  ])('SkipList.TypedName %o + %o gives %o', (list, typed, expected) => {
    expect(withTyped(list, typed)).toEqual(expected);
  });

  it('SkipList.CategoriesAndCustomEntriesIgnoreCase', () => {
    const list = ['slack', 'Zalo'];
    expect(customEntries(list, CATEGORIES)).toEqual(['Zalo']);
    expect(withAll(list, ['Slack', 'Telegram'])).toEqual(['slack', 'Zalo', 'Telegram']);
    expect(withAll(['Slack', 'Telegram'], ['Slack', 'Telegram'])).toBeNull();
    expect(without(list, ['SLACK', 'Telegram'])).toEqual(['Zalo']);
    expect(toggled(list, 'Slack')).toEqual(['Zalo']);
    expect(toggled(list, 'Telegram')).toEqual(['slack', 'Zalo', 'Telegram']);
  });

  it.each([
    ['full_screen', 'normal'],
    ['normal', 'normal'],
    ['', 'privacy'],
    ['weird', 'privacy'],
  ])('SkipList.Mode %s reads as %s', (mode, expected) => {
    expect(normalizeScreenshotMode(mode)).toBe(expected);
  });
});

describe('SettingsScreen', () => {
  it('SettingsScreen.IntervalsReadAsMinutesSecondsOrUnavailable', async () => {
    await show({ local_only: false }, { captureManaged: policy({ screenshot_interval_s: 90 }) });
    expect(rowValue('Screenshot interval')).toBe('90 sec');
    await show({ local_only: false }, { captureManaged: policy({ screenshot_interval_s: 300 }) });
    expect(rowValue('Screenshot interval')).toBe('5 min');
    await show({ local_only: false }, { captureManaged: null });
    expect(rowValue('Screenshot interval')).toBe('Unavailable');
  });

  it('SettingsScreen.AStoredValueNoChoiceEqualsShowsAnEmptySelect', async () => {
    await show({ idle_threshold_s: 120 });
    expect(rowValue('Idle threshold')).toBe('');
    await act(async () => button('Idle threshold').click());
    await act(async () => button('3 min').click());
    expect(patches).toEqual([{ idle_threshold_s: 180 }]);
  });

  it('SettingsScreen.ChoosingPrivacyPrefillsOnlyAnEmptyList', async () => {
    await show({ screenshot_mode: 'full_screen', screenshot_skip_apps: [] });
    expect(host.querySelector('[role=radio][aria-checked=true]')?.textContent).toMatch(/^Normal/);
    expect(rowValue('Skip apps')).toBeUndefined();
    await act(async () => (host.querySelector('[role=radio]') as HTMLElement).click());
    expect(patches.at(-1)).toEqual({ screenshot_mode: 'privacy', screenshot_skip_apps: ['Slack', 'Telegram', 'Vault'] });
    await show({ screenshot_mode: 'normal', screenshot_skip_apps: ['Zalo'] });
    await act(async () => (host.querySelector('[role=radio]') as HTMLElement).click());
    expect(patches.at(-1)).toEqual({ screenshot_mode: 'privacy' });
  });

  it('SettingsScreen.TaskModeReadsNoLinkAndShowsRequirements', async () => {
    await show({}, { workspaceTracking: true, captureManaged: null });
    expect(fake.count('browser_link')).toBe(0);
    expect(fake.count('privacy_apps')).toBe(0);
    expect(rowValue('Screenshots')).toBe('Unavailable');
    expect(rowValue('Keyboard activity counts')).toBe('Unavailable');
    expect(rowValue('Screenshot interval')).toBeUndefined();
    expect(rowValue('Store domain only')).toBeUndefined();
    expect(host.textContent).not.toContain('Browser link');
  });

  it('SettingsScreen.AnUnknownCategoryShowsItsLookupKey', async () => {
    await show({ screenshot_skip_apps: ['Vault', 'Zalo'] });
    await act(async () => button('Manage…').click());
    const heads = [...host.querySelectorAll('.vm-skip__cathead .vm-skip__cat')].map((e) => e.textContent);
    expect(heads).toEqual(['Chat & social (0/2)', 'skipAppsCatOdd (1/1)']);
    await act(async () => button('Remove Zalo').click());
    expect(patches.at(-1)).toEqual({ screenshot_skip_apps: ['Vault'] });
  });

  it('SettingsScreen.ExportCountsFilesAndRows', async () => {
    vi.spyOn(console, 'info').mockImplementation(() => undefined);
    fake.handlers['plugin:dialog|open'] = () => '/tmp/out';
    fake.handlers.export_csv = () => ({
      dir: '/tmp/out',
      files: [10, 0, 5, 2].map((rows, i) => ({ name: `f${i}.csv`, rows })),
    });
    await show({});
    await act(async () => button('Export as CSV').click());
    expect(host.textContent).toContain('Exported 4 file(s), 17 rows to /tmp/out');
    const args = fake.calls.find((c) => c.cmd === 'export_csv')!.args;
    expect(args.fromTs).toBe(0);
    expect(Math.abs((args.toTs as number) - (Math.floor(Date.now() / 1000) + 86_400))).toBeLessThan(5);
    vi.restoreAllMocks();
  });
});

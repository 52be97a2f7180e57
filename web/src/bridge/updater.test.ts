import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeBridge, type FakeBridge } from './fakeBridge';
import {
  DOWNLOAD_EVENT,
  autoUpdateCheck,
  percentOf,
  resetUpdaterState,
  runUpdateCheck,
  type UpdateState,
} from './updater';

const UPDATE = { handle: 7, version: '1.8.0' };

// A shell whose download sends the given progress events before it answers.
function shell(events: unknown[], pressed: string | null = 'Later', overrides: FakeBridge['handlers'] = {}) {
  const fake: FakeBridge = installFakeBridge({
    'plugin:updater|check': () => UPDATE,
    'plugin:updater|download': () => {
      for (const e of events) fake.emit(DOWNLOAD_EVENT, e);
      return null;
    },
    'plugin:dialog|message': () => pressed,
    ...overrides,
  });
  return fake;
}

const started = (contentLength?: number) => ({ handle: 7, event: 'Started', data: { contentLength } });
const chunk = (chunkLength: number) => ({ handle: 7, event: 'Progress', data: { chunkLength } });
const finished = { handle: 7, event: 'Finished', data: {} };

beforeEach(() => {
  resetUpdaterState();
  vi.spyOn(console, 'info').mockImplementation(() => undefined);
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
});
afterEach(() => vi.restoreAllMocks());

describe('Updater', () => {
  it('Updater.ReportsPercentagesOfTheAnnouncedLengthInOrder', async () => {
    shell([started(1000), chunk(333), chunk(333), chunk(334), finished]);
    const states: UpdateState[] = [];
    expect(await runUpdateCheck((s) => states.push(s))).toBe(true);
    expect(states).toEqual([
      { state: 'checking' },
      { state: 'available', version: '1.8.0' },
      { state: 'downloading', pct: 0 },
      { state: 'downloading', pct: 33 },
      { state: 'downloading', pct: 67 },
      { state: 'downloading', pct: 100 },
      { state: 'ready', version: '1.8.0' },
    ]);
  });

  it.each([
    [0, 0, 0],
    [500, 0, 0],
    [1500, 1000, 100],
    [-5, 1000, 0],
  ])('Updater.PercentOf %i of %i is %i', (received, total, pct) => {
    expect(percentOf(received, total)).toBe(pct);
  });

  it('Updater.WithoutALengthStaysAtZeroUntilReady', async () => {
    shell([started(), chunk(10), finished]);
    const states: UpdateState[] = [];
    await runUpdateCheck((s) => states.push(s));
    expect(states.slice(2)).toEqual([
      { state: 'downloading', pct: 0 },
      { state: 'downloading', pct: 0 },
      { state: 'ready', version: '1.8.0' },
    ]);
  });

  it('Updater.RestartNowInstallsBeforeRestarting', async () => {
    const fake = shell([finished], 'Restart now');
    await runUpdateCheck(() => undefined);
    const cmds = fake.calls.map((c) => c.cmd).filter((c) => !c.startsWith('plugin:event'));
    expect(cmds.slice(-2)).toEqual(['plugin:updater|install', 'plugin:process|restart']);
    expect(fake.calls.find((c) => c.cmd === 'plugin:dialog|message')?.args).toEqual({
      message: 'Version 1.8.0 has been downloaded. Restart now to finish updating?',
      title: 'Update ready',
      kind: 'info',
      buttons: ['Restart now', 'Later'],
    });
  });

  it('Updater.AFailingInstallReportsTheErrorAndDoesNotRestart', async () => {
    const fake = shell([finished], 'Restart now', {
      'plugin:updater|install': () => Promise.reject('the system manages this install'),
    });
    const states: UpdateState[] = [];
    expect(await runUpdateCheck((s) => states.push(s))).toBe(false);
    expect(states.at(-1)).toEqual({ state: 'error', message: 'the system manages this install' });
    expect(fake.count('plugin:process|restart')).toBe(0);
  });

  it('Updater.NoUpdateReportsOnlyCheckingAndUpToDate', async () => {
    installFakeBridge({ 'plugin:updater|check': () => null });
    const states: UpdateState[] = [];
    expect(await runUpdateCheck((s) => states.push(s))).toBe(false);
    expect(states).toEqual([{ state: 'checking' }, { state: 'uptodate' }]);
  });

  it('Updater.AutomaticChecksAreSpacedAndStopOnceDownloaded', async () => {
    vi.useFakeTimers({ now: 1_000_000 });
    try {
      const fake = installFakeBridge({ 'plugin:updater|check': () => Promise.reject('no manifest') });
      await autoUpdateCheck();
      vi.setSystemTime(1_010_000);
      await autoUpdateCheck();
      expect(fake.count('plugin:updater|check')).toBe(1);
      vi.setSystemTime(1_301_000);
      fake.handlers['plugin:updater|check'] = () => UPDATE;
      fake.handlers['plugin:dialog|message'] = () => null; // closed: counts as later
      await autoUpdateCheck();
      expect(fake.count('plugin:updater|download')).toBe(1);
      expect(fake.count('plugin:updater|install')).toBe(0);
      vi.setSystemTime(2_000_000);
      await autoUpdateCheck();
      expect(fake.count('plugin:updater|check')).toBe(2);
    } finally {
      vi.useRealTimers();
    }
  });

  it('Updater.IgnoresProgressOfAnotherDownload', async () => {
    shell([{ ...started(100), handle: 9 }, started(100), { ...chunk(100), handle: 9 }, chunk(50), finished]);
    const states: UpdateState[] = [];
    await runUpdateCheck((s) => states.push(s));
    expect(states.filter((s) => s.state === 'downloading')).toEqual([
      { state: 'downloading', pct: 0 },
      { state: 'downloading', pct: 50 },
    ]);
  });
});

import { act } from 'react';
import { createRoot } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { type FakeBridge, installFakeBridge } from '../bridge/fakeBridge';
import type { Settings } from '../bridge/records';
import { settingsFixture } from '../testing/fixtures';
import { useSettingsStore } from './useSettingsStore';
import { SETUP_RESET_RETRY_MS, useSetupReset } from './useSetupReset';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

type Store = ReturnType<typeof useSettingsStore>;
let store: Store;
let unmount: () => void;

function Probe({ reset }: { reset: boolean }) {
  store = useSettingsStore();
  useSetupReset(reset && store.settings?.onboarding_completed === true, store.updateSettings);
  return null;
}

function mount(reset = false) {
  const root = createRoot(document.createElement('div'));
  act(() => root.render(<Probe reset={reset} />));
  unmount = () => act(() => root.unmount());
}

async function flush() {
  await act(async () => {
    for (let i = 0; i < 6; i++) await Promise.resolve();
  });
}

let fake: FakeBridge;
let saves: Settings[];
let failSaves: boolean;

beforeEach(() => {
  saves = [];
  failSaves = false;
  fake = installFakeBridge({
    get_settings: () => settingsFixture({ theme: 'from-disk' }),
    set_settings: (args) => {
      saves.push(args.value as Settings);
      if (failSaves) throw 'settings.json: no space left on device';
      return null;
    },
  });
});

afterEach(() => {
  unmount();
  vi.useRealTimers();
});

describe('updateSettings', () => {
  it('answers false with nothing loaded', async () => {
    mount();
    await expect(store.updateSettings({ theme: 'Dark' })).resolves.toBe(false);
    expect(saves).toHaveLength(0);
  });

  it('applies an ordinary patch at once and sends the whole record', async () => {
    mount();
    act(() => store.setSettings(settingsFixture()));
    let saved: Promise<boolean> | undefined;
    act(() => {
      saved = store.updateSettings({ theme: 'Dark' });
    });
    expect(store.settings?.theme).toBe('Dark');
    await act(async () => expect(await saved).toBe(true));
    expect(saves[0]).toEqual(settingsFixture({ theme: 'Dark' }));
  });

  it('applies a mode or consent patch only after the save', async () => {
    mount();
    act(() => store.setSettings(settingsFixture()));
    let saved: Promise<boolean> | undefined;
    act(() => {
      saved = store.updateSettings({ local_only: true });
    });
    expect(store.settings?.local_only).toBe(false);
    await act(async () => expect(await saved).toBe(true));
    expect(store.settings?.local_only).toBe(true);
  });

  it('takes the process view back after a failed save', async () => {
    failSaves = true;
    mount();
    act(() => store.setSettings(settingsFixture()));
    await act(async () => expect(await store.updateSettings({ theme: 'Dark' })).toBe(false));
    expect(store.settings?.theme).toBe('from-disk');
  });
});

describe('setup reset', () => {
  it('saves onboarding as open, and a failing save is tried again after 10 s or on focus', async () => {
    vi.useFakeTimers();
    failSaves = true;
    mount(true);
    act(() => store.setSettings(settingsFixture()));
    await flush();
    expect(saves).toHaveLength(1);
    expect(saves[0].onboarding_completed).toBe(false);
    // the failed save re-read the settings (still completed): no retry at once
    await flush();
    expect(saves).toHaveLength(1);
    await act(async () => vi.advanceTimersByTime(SETUP_RESET_RETRY_MS - 100));
    expect(saves).toHaveLength(1);
    await act(async () => vi.advanceTimersByTime(200));
    await flush();
    expect(saves).toHaveLength(2);
    await act(async () => fake.emit('app-focused'));
    await flush();
    expect(saves).toHaveLength(3);
    failSaves = false;
    await act(async () => vi.advanceTimersByTime(SETUP_RESET_RETRY_MS));
    await flush();
    expect(saves).toHaveLength(4);
    expect(store.settings?.onboarding_completed).toBe(false);
    await act(async () => vi.advanceTimersByTime(5 * SETUP_RESET_RETRY_MS));
    expect(saves).toHaveLength(4);
  });
});

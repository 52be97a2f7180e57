import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import i18n from '../../i18n';
import { type FakeBridge, installFakeBridge } from '../../bridge/fakeBridge';
import type { DashboardData } from '../../bridge/records';
import DashboardScreen from './DashboardScreen';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let host: HTMLElement;
let root: Root;
let fake: FakeBridge;

const empty: DashboardData = { total_active_s: 0, top_app: null, by_app: [], timeline: [], keypresses: 0, screenshots: 0 };

beforeEach(async () => {
  vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval', 'Date'] });
  vi.setSystemTime(new Date(2026, 11, 15, 10, 30));
  fake = installFakeBridge();
  host = document.body.appendChild(document.createElement('div'));
  root = createRoot(host);
  await act(async () => i18n.changeLanguage('en'));
});

afterEach(() => {
  act(() => root.unmount());
  host.remove();
  vi.useRealTimers();
});

const tick = () => act(async () => vi.advanceTimersByTime(3000));
const text = () => host.textContent ?? '';

describe('DashboardScreen', { timeout: 20_000 }, () => {
  it('asks for today and the same span of the day before, and shows an empty day', async () => {
    fake.handlers.dashboard_data = () => empty;
    await act(async () => root.render(<DashboardScreen />));
    const midnight = new Date(2026, 11, 15).getTime() / 1000;
    const now = Math.floor(Date.now() / 1000) + 1;
    expect(fake.calls.map((c) => c.args)).toEqual([
      { fromTs: midnight, toTs: now },
      { fromTs: midnight - 86_400, toTs: now - 86_400 },
    ]);
    expect(text()).toContain('Here is your day · Tuesday, Dec 15');
    expect(host.querySelector('.vemto-stat__value')!.textContent).toBe('0s');
    expect(text()).toContain('No activity recorded yet today');
    expect(text()).toContain('Nothing tracked yet.');
    expect(host.querySelectorAll('.vemto-stat__delta')).toHaveLength(0);
    for (const dot of host.querySelectorAll('.vemto-stat__chart circle')) expect(dot.getAttribute('cy')).toBe('15');
  });

  it('shows a failure in place of the data and recovers at the next good poll', async () => {
    let failing = false;
    fake.handlers.dashboard_data = () => (failing ? Promise.reject('disk on fire') : { ...empty, keypresses: 12345 });
    await act(async () => root.render(<DashboardScreen />));
    expect(text()).toContain('12,345');
    failing = true;
    await tick();
    expect(text()).toBe('Failed to load: disk on fire');
    failing = false;
    await tick();
    expect(text()).toContain('12,345');
  });

  it('shows no key figure where the desktop cannot count keys, even after a day that had one', async () => {
    // Yesterday on X11 counted keys; today on Wayland nothing can.
    fake.handlers.dashboard_data = (args) =>
      (args as { fromTs: number }).fromTs === new Date(2026, 11, 15).getTime() / 1000
        ? { ...empty, keypresses: null }
        : { ...empty, keypresses: 800 };
    await act(async () => i18n.changeLanguage('ja'));
    await act(async () => root.render(<DashboardScreen />));
    const tile = host.querySelectorAll('.vemto-stat')[2];
    expect(tile.classList).toContain('is-muted');
    expect(tile.querySelector('.vemto-stat__value')!.textContent).toBe('—');
    expect(tile.querySelector('.vemto-stat__sub')!.textContent).toBe('このデスクトップでは利用できません');
    expect(tile.querySelector('.vemto-stat__delta')).toBeNull();
    expect(tile.textContent).not.toMatch(/0|%/);
  });

  it('writes numbers and the date in the interface language', async () => {
    fake.handlers.dashboard_data = () => ({ ...empty, keypresses: 12345 });
    await act(async () => i18n.changeLanguage('fr'));
    await act(async () => root.render(<DashboardScreen />));
    expect(host.querySelectorAll('.vemto-stat__value')[2].textContent).toBe('12\u202f345');
    expect(host.querySelector('.dash-intro b')!.textContent).toBe('mardi 15 déc.');
  });
});

import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import i18n from '../../i18n';
import { type FakeBridge, installFakeBridge } from '../../bridge/fakeBridge';
import ActivityScreen from './ActivityScreen';
import { barHeight, clearOfLabels, derive, labelCentres, toBars } from './bars';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const DAY = 1_765_756_800;

describe('bars', () => {
  it('puts buckets into half hours from the day start and lands late ones in the last bar', () => {
    const bars = toBars([[DAY, 1], [DAY + 1799, 2], [DAY + 1800, 4], [DAY + 9000, 8]], DAY, DAY + 3601);
    expect(bars).toEqual({ values: [3, 4, 8], total: 15, dayStart: DAY });
    expect(toBars([], DAY, DAY + 1).values).toEqual([0]);
  });

  it.each([
    [[0, 0, 5, 9, 9, 1], undefined, { max: 9, busiest: 3, selected: 5, firstShown: 2 }],
    [[0, 0, 0], undefined, { max: 1, busiest: 0, selected: 2, firstShown: 0 }],
    [[1, 2], 0, { max: 2, busiest: 1, selected: 0, firstShown: 0 }],
    [[1, 2], 5, { max: 2, busiest: 1, selected: 1, firstShown: 0 }],
  ])('derives %o with choice %s', (values, chosen, expected) => {
    expect(derive(values, chosen)).toEqual(expected);
  });

  it('keeps a single key visible next to a busy bar', () => {
    expect([barHeight(1, 10_000), barHeight(0, 10_000), barHeight(10_000, 10_000)]).toEqual([6, 3, 216]);
  });

  it('scrolls the chart near where it was asked but never cuts an hour label at either edge', () => {
    // From 08:30: the labels stand under the second, fourth, … bar.
    const centres = labelCentres(17, 18);
    expect(centres.slice(0, 3).map((c) => Math.round(c * 10) / 10)).toEqual([81, 170.2, 259.4]);
    expect(clearOfLabels(255, 300, 500, centres)).toBeCloseTo(249.4);
    expect(clearOfLabels(0, 300, 0, centres)).toBe(0);
    const cut = (x: number) => centres.some((c) => Math.abs(x - c) < 10);
    for (let left = 0; left <= 500; left += 3) {
      const l = clearOfLabels(left, 300, 500, centres);
      expect([left, cut(l) || cut(l + 300), l >= 0 && l <= 500, Math.abs(l - left) < 30]).toEqual([left, false, true, true]);
    }
  });
});

describe('ActivityScreen', { timeout: 20_000 }, () => {
  let host: HTMLElement;
  let root: Root;
  let fake: FakeBridge;

  beforeEach(async () => {
    vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval', 'Date'] });
    vi.setSystemTime(new Date(2026, 11, 15, 10, 40));
    fake = installFakeBridge();
    host = document.body.appendChild(document.createElement('div'));
    root = createRoot(host);
    Element.prototype.scrollTo = () => undefined;
    await act(async () => i18n.changeLanguage('en'));
  });

  afterEach(() => {
    act(() => root.unmount());
    host.remove();
    vi.useRealTimers();
  });

  it('starts the chart at the first half hour with keys and keeps a chosen bar across polls', async () => {
    const nine = new Date(2026, 11, 15, 9, 0).getTime() / 1000;
    let buckets: [number, number][] = [[nine, 40], [nine + 1800, 1200]];
    fake.handlers.keystroke_buckets = () => buckets;
    await act(async () => root.render(<ActivityScreen />));
    const slots = () => [...host.querySelectorAll('.vm-act-slot')].map((b) => b.textContent);
    expect(slots()).toEqual(['09:00', '09:30', '10:00', '10:30']);
    expect(host.querySelector('.vm-act-total__num')!.textContent).toBe('1,240');
    expect(host.querySelector('.vm-act-badge')!.textContent).toContain('Busiest window: 09:30');
    expect([...host.querySelectorAll('.vm-act-axislbl')].map((l) => l.textContent)).toEqual(['09', '10']);
    expect(host.querySelector('.vm-act-slot.is-active')!.textContent).toBe('10:30');

    await act(async () => (host.querySelectorAll('.vm-act-slot')[0] as HTMLButtonElement).click());
    buckets = [...buckets, [nine + 5400, 3]];
    await act(async () => vi.advanceTimersByTime(5000));
    expect(host.querySelector('.vm-act-slot.is-active')!.textContent).toBe('09:00');
    expect(host.querySelector('.vm-note')!.textContent).toBe('09:00 · 40 keypresses');
    expect(host.querySelector('.vm-act-total__num')!.textContent).toBe('1,243');
  });

  it('shows only the empty note without keys and keeps the last values when a poll fails', async () => {
    fake.handlers.keystroke_buckets = () => [];
    await act(async () => root.render(<ActivityScreen />));
    expect(host.textContent).toContain('No keypresses recorded yet today.');
    expect(host.querySelector('svg[role="img"]')).toBeNull();
    fake.handlers.keystroke_buckets = () => [[new Date(2026, 11, 15, 10, 0).getTime() / 1000, 7]];
    await act(async () => vi.advanceTimersByTime(5000));
    fake.handlers.keystroke_buckets = () => Promise.reject('no capture workspace is active');
    await act(async () => vi.advanceTimersByTime(5000));
    expect(host.querySelector('.vm-act-total__num')!.textContent).toBe('7');
  });

  it('says plainly that this desktop gives no key counts, in place of the empty note', async () => {
    fake.handlers.keystroke_buckets = () => [];
    fake.handlers.key_counting_status = () => ({ available: false });
    await act(async () => root.render(<ActivityScreen />));
    expect(host.querySelector('[role="status"]')!.textContent).toBe(
      "Key counts are unavailable on this desktop: Wayland lets no application count another's key presses. Time and windows are still recorded.",
    );
    expect(host.textContent).not.toContain('No keypresses recorded yet today.');
    await act(async () => i18n.changeLanguage('ja'));
    expect(host.querySelector('[role="status"]')!.textContent).toContain('Wayland');
    expect(host.querySelector('[role="status"]')!.textContent).not.toContain('Key counts');
  });
});

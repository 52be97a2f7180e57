import { act } from 'react';
import type { Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { mountRoot, unmountRoot } from '../../testing/mount';
import { type FakeBridge, installFakeBridge } from '../../bridge/fakeBridge';
import type { TimerStartBlocker, TrackingState } from '../../bridge/records';
import { elapsedText } from './ElapsedClock';
import { HeaderTaskTimer } from './HeaderTaskTimer';
import { StatusIndicator } from './StatusIndicator';
import { TimerStartGate } from './TimerStartGate';

let host: HTMLElement;
let root: Root;
let fake: FakeBridge;

beforeEach(async () => {
  fake = installFakeBridge();
  ({ host, root } = await mountRoot());
});

afterEach(() => {
  unmountRoot({ host, root });
  vi.useRealTimers();
});

const render = (node: React.ReactNode) => act(async () => root.render(node));
const texts = (selector: string) => [...host.querySelectorAll(selector)].map((n) => n.textContent);
const click = (el: Element | null) => act(async () => (el as HTMLElement).click());
const button = (text: string) => [...host.querySelectorAll('button')].find((b) => b.textContent === text) ?? null;

describe('ElapsedClock', () => {
  it.each([
    [3_599_999, '00:59:59'],
    [360_000_000, '100:00:00'],
    [-5000, '00:00:00'],
    [61_000, '00:01:01'],
  ])('%i ms reads %s', (ms, text) => expect(elapsedText(ms)).toBe(text));

  it('ticks on the whole seconds of the run, only itself', async () => {
    vi.useFakeTimers();
    vi.setSystemTime(10_000);
    await render(<HeaderTaskTimer timer={{ title: 'Homepage', startedAt: 8_600 }} />);
    expect(host.querySelector('[role="timer"]')!.textContent).toBe('00:00:01');
    await act(async () => vi.advanceTimersByTime(599));
    expect(host.querySelector('[role="timer"]')!.textContent).toBe('00:00:01');
    await act(async () => vi.advanceTimersByTime(1));
    expect(host.querySelector('[role="timer"]')!.textContent).toBe('00:00:02');
    expect(host.querySelector('.header-task-timer')!.getAttribute('title')).toBe('Homepage');
  });
});

describe('StatusIndicator', () => {
  const indicator = (status: TrackingState, extra: Partial<Parameters<typeof StatusIndicator>[0]> = {}) =>
    render(<StatusIndicator status={status} onToggleTracking={() => undefined} {...extra} />);

  it.each([
    ['tracking', false, 'Status: Timer stopped'],
    ['paused', true, 'Status: Timer stopped'],
    ['idle', true, 'Status: Idle'],
  ] as const)('in task mode %s with timer %s reads %s', async (status, running, label) => {
    await indicator(status, { workspaceTracking: true, timerRunning: running, onOpenTasks: () => undefined });
    expect(host.querySelector('.tray-trigger')!.getAttribute('aria-label')).toBe(label);
  });

  it('task mode offers Tasks and, while a timer runs, Stop timer', async () => {
    const stop = vi.fn();
    await indicator('tracking', { workspaceTracking: true, onOpenTasks: () => undefined, onStopTimer: stop });
    await click(host.querySelector('.tray-trigger'));
    expect(texts('.tray-item')).toEqual(['Tasks']);
    await indicator('tracking', { workspaceTracking: true, timerRunning: true, onOpenTasks: () => undefined, onStopTimer: stop });
    expect(texts('.tray-item')).toEqual(['Tasks', 'Stop timer']);
    await click(button('Stop timer'));
    expect(stop).toHaveBeenCalledTimes(1);
    expect(host.querySelector('.tray-menu')).toBeNull();
    expect(document.activeElement).toBe(host.querySelector('.tray-trigger'));
  });

  it.each([
    ['paused', [false, true]],
    ['tracking', [true, false]],
    ['idle', [true, false]],
  ] as const)('outside task mode, %s disables start/stop as %o', async (status, disabled) => {
    await indicator(status);
    await click(host.querySelector('.tray-trigger'));
    expect([...host.querySelectorAll<HTMLButtonElement>('.tray-item')].map((b) => b.disabled)).toEqual(disabled);
    await act(async () => void document.activeElement!.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true })));
    expect(document.activeElement).toBe(host.querySelector('.tray-trigger'));
    expect(host.querySelector('.tray-menu')).toBeNull();
  });
});

describe('TimerStartGate', () => {
  const gate = (blockers: TimerStartBlocker[], extra: Partial<Parameters<typeof TimerStartGate>[0]> = {}) =>
    render(
      <TimerStartGate
        blockers={blockers}
        checking={false}
        workspaceName="Acme"
        onConsentScreenshots={async () => true}
        onConsentActivityCounts={async () => true}
        onEnableBrowser={async () => true}
        onRecheck={async () => undefined}
        onStart={async () => undefined}
        onClose={() => undefined}
        {...extra}
      />,
    );

  it.each([
    [['screen_capture_consent', 'screen_recording'], ['Screenshots'], ['Allow screenshots']],
    [['screen_recording'], ['Screenshots'], ['Request Screen Recording', 'Open Screen Recording settings']],
    [['chrome_not_running', 'chrome_automation'], ['Chrome URLs'], []],
    [['chrome_automation'], ['Chrome URLs'], ['Request Chrome access', 'Open Automation settings']],
    [['browser_tracking', 'chrome_not_installed'], ['Chrome URLs'], []],
    [['browser_tracking'], ['Chrome URLs'], ['Allow Chrome URLs']],
    [['browser_unsupported', 'activity_counts_consent', 'policy_unavailable'], ['Workspace requirements', 'Keyboard activity counts', 'Chrome URLs'], ['Allow activity counts']],
  ] as [TimerStartBlocker[], string[], string[]][])('%o shows rows %o and buttons %o', async (blockers, rows, buttons) => {
    await gate(blockers);
    expect(texts('.timer-capture-gate__row h3')).toEqual(rows);
    expect(texts('.timer-capture-gate__controls button')).toEqual(buttons);
    expect(host.querySelector('[role="status"]')!.textContent).toContain('Acme');
    expect(button('Retry start')).not.toBeNull();
  });

  it('an empty list is ready to start', async () => {
    await gate([]);
    expect(texts('.timer-capture-gate__row')).toEqual([]);
    expect(host.querySelector('[role="status"]')!.textContent).toBe('Required permissions are ready. You can start the timer.');
    expect(button('Start timer')).not.toBeNull();
  });

  it('a consent re-checks, a settings page does not, a failure says so, and a second click waits', async () => {
    const recheck = vi.fn(async () => undefined);
    let release!: (ok: boolean) => void;
    const consent = vi.fn(() => new Promise<boolean>((r) => (release = r)));
    await gate(['screen_capture_consent', 'activity_counts_consent'], { onRecheck: recheck, onConsentScreenshots: consent });
    await click(button('Allow screenshots'));
    await click(button('Allow activity counts'));
    expect(button('Allow activity counts')!.disabled).toBe(true);
    await act(async () => release(true));
    expect(recheck).toHaveBeenCalledTimes(1);

    await gate(['screen_recording'], { onRecheck: recheck });
    await click(button('Open Screen Recording settings'));
    expect(fake.calls.map((c) => c.args)).toContainEqual({ which: 'screen_recording' });
    expect(recheck).toHaveBeenCalledTimes(1);
    await act(async () => window.dispatchEvent(new Event('focus')));
    expect(recheck).toHaveBeenCalledTimes(2);

    fake.handlers.request_screen_recording = () => Promise.reject('no');
    await click(button('Request Screen Recording'));
    expect(host.querySelector('.timer-capture-gate__error')!.textContent).toBe('Couldn’t update permissions. Try again.');
  });
});

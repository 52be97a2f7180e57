import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import '../i18n';
import { installFakeBridge } from '../bridge/fakeBridge';
import type { CaptureManaged, SessionView, Settings } from '../bridge/records';
import { serveWork, task } from '../work/fakeWork';
import { AppRoot } from './AppRoot';
import { sessionFixture, settingsFixture, workspace } from '../testing/fixtures';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let host: HTMLElement;
let root: Root;

function serve(session: SessionView, settings: Settings, role = 'employee') {
  let stored = settings;
  const fake = installFakeBridge({
    current_session: () => session,
    get_settings: () => stored,
    set_settings: (args) => {
      stored = args.value as Settings;
      return null;
    },
    capture_policy: () => ({ managed: true }) as CaptureManaged, // the members the root reads
    admin_businesses: () => [],
    tracking_state: () => 'tracking',
    telemetry_enabled: () => false,
    check_timer_start_permissions: () => ({ blockers: [], started_at_ms: null }),
    start_task_capture: () => ({ blockers: [], started_at_ms: Date.now() - 5000 }),
    stop_task_capture: () => ({ ended_at_ms: Date.now(), total_active_s: 5 }),
  });
  const work = serveWork(fake, { role, business_id: 'b1', tasks: [task('t-1', { title: 'Homepage' })] });
  return { fake, work };
}

const settle = () =>
  act(async () => {
    for (let i = 0; i < 30; i++) await Promise.resolve();
  });

async function mount() {
  host = document.body.appendChild(document.createElement('div'));
  root = createRoot(host);
  await act(async () => root.render(<AppRoot />));
  await settle();
}

const navItems = () => [...host.querySelectorAll('.nav-item')].map((b) => b.textContent);

beforeEach(() => localStorage.clear());
afterEach(() => {
  act(() => root.unmount());
  host.remove();
});

describe('the task timer in the root', () => {
  it('shows the work group with Invoices for a non-owner once the context is loaded', async () => {
    const team = [workspace('b1', 'team', 'admin'), workspace('b2', 'team', 'employee')];
    serve(sessionFixture(team), settingsFixture(), 'admin');
    await mount();
    expect(navItems()).toEqual(expect.arrayContaining(['Tasks', 'Invoices']));
    act(() => root.unmount());
    serve(sessionFixture(team), settingsFixture(), 'owner');
    await mount();
    expect(navItems()).toContain('Tasks');
    expect(navItems()).not.toContain('Invoices');
  });

  it('a running timer shows in the title bar, locks the picker, and sign-out stops it first', async () => {
    const team = [workspace('b1', 'team', 'admin'), workspace('b2', 'team', 'employee')];
    const { fake } = serve(sessionFixture(team), settingsFixture(), 'admin');
    await mount();
    await act(async () => fake.emit('tray-task', { action: 'start', task_id: 't-1' }));
    await settle();
    expect(host.querySelector('.header-task-timer__name')?.textContent).toBe('Homepage');
    expect(host.querySelector('.tray-trigger')?.getAttribute('aria-label')).toBe('Status: Tracking');
    expect(host.querySelector('.account-workspace button, .account-workspace select')?.hasAttribute('disabled')).toBe(true);

    fake.handlers.logout = () => null;
    await act(async () => [...host.querySelectorAll<HTMLButtonElement>('.account-link')].at(-1)!.click());
    await settle();
    const order = fake.calls.map((c) => c.cmd).filter((c) => c === 'stop_task_capture' || c === 'logout');
    expect(order.slice(-2)).toEqual(['stop_task_capture', 'logout']);
  });

  it('says a stopped timer once', async () => {
    const { fake } = serve(sessionFixture([workspace('b1', 'team', 'employee')]), settingsFixture());
    await mount();
    await act(async () => fake.emit('tray-task', { action: 'start', task_id: 't-1' }));
    await settle();
    await act(async () => fake.emit('tray-task', { action: 'stop', task_id: 't-1' }));
    await settle();
    const saying = [...host.querySelectorAll('[role="status"], [role="alert"], [aria-live]:not([aria-live="off"])')]
      .filter((region) => region.textContent?.includes('Timer stopped'));
    expect(saying).toHaveLength(1);
  });

  it('blockers bring up the gate, whose consent saves the settings', async () => {
    const { fake } = serve(sessionFixture([workspace('b1', 'team', 'employee')]), settingsFixture());
    fake.handlers.check_timer_start_permissions = () => ({ blockers: ['screen_capture_consent'], started_at_ms: null });
    await mount();
    await act(async () => fake.emit('tray-task', { action: 'start', task_id: 't-1' }));
    await settle();
    expect(host.querySelector('dialog.timer-capture-gate')).not.toBeNull();
    expect(fake.count('show_main_window')).toBe(1);
    fake.handlers.check_timer_start_permissions = () => ({ blockers: [], started_at_ms: null });
    const allow = [...host.querySelectorAll('button')].find((b) => b.textContent === 'Allow screenshots')!;
    await act(async () => allow.click());
    await settle();
    const saved = fake.calls.filter((c) => c.cmd === 'set_settings').at(-1)!.args.value as Settings;
    expect(saved.screenshot_consented).toBe(true);
    expect(host.querySelector('.timer-capture-gate [role="status"]')?.textContent).toBe(
      'Required permissions are ready. You can start the timer.',
    );
  });
});

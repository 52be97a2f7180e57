import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import '../i18n';
import { type FakeBridge, installFakeBridge } from '../bridge/fakeBridge';
import type { CaptureManaged, SessionView, Settings, TrackingState } from '../bridge/records';
import { AppRoot } from './AppRoot';
import { askFirstAnswers } from './firstAnswers';
import { sessionFixture, settingsFixture, workspace } from '../testing/fixtures';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let host: HTMLElement;
let root: Root;

function serve(session: SessionView | null, settings: Settings, extra: FakeBridge['handlers'] = {}) {
  let stored = settings;
  return installFakeBridge({
    current_session: () => session,
    get_settings: () => stored,
    set_settings: (args) => {
      stored = args.value as Settings;
      return null;
    },
    capture_policy: () => ({ managed: false }) as CaptureManaged, // the members the root reads
    admin_businesses: () => [],
    tracking_state: () => 'tracking',
    telemetry_enabled: () => false,
    ...extra,
  });
}

async function mount() {
  host = document.body.appendChild(document.createElement('div'));
  root = createRoot(host);
  await act(async () => root.render(<AppRoot />));
}

async function settle() {
  await act(async () => {
    for (let i = 0; i < 5; i++) await Promise.resolve();
  });
}

const gate = () => host.querySelector('[data-gate]')?.getAttribute('data-gate') ?? (host.querySelector('.app') ? 'shell' : '');
const navItems = () => [...host.querySelectorAll('.nav-item')].map((b) => b.textContent);

beforeEach(() => {
  localStorage.clear();
});

afterEach(() => {
  act(() => root.unmount());
  host.remove();
});

describe('gates', () => {
  it('stays loading while the settings cannot be read', async () => {
    installFakeBridge({
      current_session: () => null,
      get_settings: () => {
        throw 'settings.json: permission denied';
      },
    });
    await mount();
    expect(gate()).toBe('loading');
  });

  it.each([
    ['signed out', null, settingsFixture({ onboarding_completed: false }), 'welcome'],
    ['no workspace chosen', sessionFixture([workspace('b1', 'team', 'employee')], null), settingsFixture({ onboarding_completed: false }), 'chooser'],
    ['onboarding open', null, settingsFixture({ local_only: true, onboarding_completed: false }), 'onboarding'],
    ['personal', null, settingsFixture({ local_only: true }), 'shell'],
  ] as const)('%s', async (_name, session, settings, expected) => {
    serve(session, settings);
    await mount();
    expect(gate()).toBe(expected);
  });
});

describe('shell', () => {
  it('a team employee gets the compact navigation with Tasks as the title', async () => {
    serve(sessionFixture([workspace('b1', 'team', 'employee')]), settingsFixture());
    await mount();
    expect(host.querySelector('.employee-more')).not.toBeNull();
    expect(host.querySelector('.header h1')?.textContent).toBe('Tasks');
    expect(host.querySelector('.vm-trackpill')?.tagName).toBe('SPAN');
  });

  it('the pause pill pauses and takes the state back when set_paused fails', async () => {
    const fake = serve(null, settingsFixture({ local_only: true }), {
      set_paused: () => {
        throw 'capture session unavailable';
      },
    });
    await mount();
    const pill = host.querySelector<HTMLButtonElement>('button.vm-trackpill')!;
    await act(async () => pill.click());
    await settle();
    expect(fake.calls.find((c) => c.cmd === 'set_paused')?.args).toEqual({ paused: true });
    expect(host.querySelector('.vm-trackpill')?.className).toContain('is-tracking');
    await act(async () => fake.emit('tracking-state', 'paused'));
    expect(host.querySelector('.vm-trackpill')?.className).toContain('is-paused');
  });

  it('a late answer to the first state read does not undo a pause made meanwhile', async () => {
    let answerRead: (state: TrackingState) => void = () => undefined;
    serve(null, settingsFixture({ local_only: true }), {
      tracking_state: () => new Promise((resolve) => (answerRead = resolve)),
      set_paused: () => null,
    });
    await mount();
    await act(async () => host.querySelector<HTMLButtonElement>('button.vm-trackpill')!.click());
    await act(async () => answerRead('tracking'));
    await settle();
    expect(host.querySelector('.vm-trackpill')?.className).toContain('is-paused');
  });

  it('navigation picks a screen and titles it', async () => {
    serve(null, settingsFixture({ local_only: true }));
    await mount();
    expect(navItems()).toHaveLength(7);
    const settings = [...host.querySelectorAll<HTMLButtonElement>('.nav-item')].at(-1)!;
    await act(async () => settings.click());
    expect(settings.className).toContain('active');
    expect(host.querySelector('.header h1')?.textContent).toBe(settings.textContent);
  });
});

describe('consent notices', () => {
  it("shows the process's reading of the saved settings and asks again after a save", async () => {
    let declined = false;
    const fake = serve(null, settingsFixture({ local_only: true }), {
      consent_notice: () => ({ key_counts_need_consent: false, capture_declined: declined }),
    });
    await mount();
    await settle();
    expect(host.textContent).not.toContain('Screenshots and keystroke counts are off.');
    const asked = fake.count('consent_notice');
    declined = true;
    const theme = host.querySelector<HTMLButtonElement>('.segmented button')!;
    await act(async () => theme.click());
    await settle();
    expect(fake.count('consent_notice')).toBe(asked + 1);
    const order = fake.calls.map((c) => c.cmd);
    expect(order.lastIndexOf('set_settings')).toBeLessThan(order.lastIndexOf('consent_notice'));
    expect(host.textContent).toContain('Screenshots and keystroke counts are off.');
  });
});

describe('process calls', () => {
  it('sends set_in_setup once when loaded, then only on change', async () => {
    const fake = serve(null, settingsFixture({ local_only: true }));
    await mount();
    await settle();
    expect(fake.calls.filter((c) => c.cmd === 'set_in_setup').map((c) => c.args)).toEqual([{ inSetup: false }]);
    const theme = host.querySelector<HTMLButtonElement>('.segmented button')!;
    await act(async () => theme.click());
    expect(fake.count('set_in_setup')).toBe(1);
  });

  it.each([
    ['answered', () => settingsFixture({ local_only: true }), 'shell'],
    [
      'unreadable settings',
      () => {
        throw 'settings.json: permission denied';
      },
      'loading',
    ],
  ] as const)('takes the first answers asked as the page started, asking nothing twice: %s', async (_name, settings, expected) => {
    const fake = serve(null, settingsFixture(), { get_settings: settings });
    askFirstAnswers();
    await mount();
    await settle();
    expect(gate()).toBe(expected);
    // The version is left out: the settings screen, when it shows, asks for it on its own.
    expect([fake.count('current_session'), fake.count('get_settings')]).toEqual([1, 1]);
  });

  it('tells the shell once that the first screen is in the page, not while loading', async () => {
    let answer: (value: Settings) => void = () => undefined;
    const fake = serve(null, settingsFixture({ local_only: true }), {
      get_settings: () => new Promise((resolve) => (answer = resolve)),
    });
    await mount();
    await settle();
    expect(fake.count('plugin:window|page_ready')).toBe(0);
    await act(async () => answer(settingsFixture({ local_only: true })));
    await settle();
    const told = () => fake.calls.filter((c) => c.cmd === 'plugin:window|page_ready').map((c) => c.args);
    await vi.waitFor(() => expect(told()).toEqual([{}, { painted: true }]));
    const theme = host.querySelector<HTMLButtonElement>('.segmented button')!;
    await act(async () => theme.click());
    await settle();
    expect(told()).toEqual([{}, { painted: true }]);
  });

  it('a focus applies the policy and refreshes the workspaces; a policy change only re-reads', async () => {
    const fake = serve(sessionFixture([workspace('b1', 'family', 'employee')]), settingsFixture());
    await mount();
    await settle();
    expect(fake.count('apply_org_policy')).toBe(1);
    await act(async () => fake.emit('capture-policy-updated'));
    await settle();
    expect(fake.count('apply_org_policy')).toBe(1);
    expect(fake.count('current_session')).toBe(3);
    await act(async () => fake.emit('app-focused'));
    await settle();
    expect(fake.count('apply_org_policy')).toBe(2);
    expect(fake.count('refresh_capture_workspaces')).toBe(1);
  });

  it('a workspace lost on the service leads to the chooser', async () => {
    const session = sessionFixture([workspace('b1', 'team', 'employee')]);
    const fake = serve(session, settingsFixture());
    await mount();
    fake.handlers.current_session = () => ({ ...session, business_id: null, workspaces: [] });
    await act(async () => fake.emit('app-focused'));
    await settle();
    expect(gate()).toBe('chooser');
  });

  it('sign-out clears the session; a failed logout keeps it and says so', async () => {
    const fake = serve(sessionFixture([workspace('b1', 'family', 'employee')]), settingsFixture(), {
      logout: () => {
        throw 'session.json: read-only file system';
      },
    });
    await mount();
    const signOut = () => [...host.querySelectorAll<HTMLButtonElement>('.account-link')].at(-1)!;
    await act(async () => signOut().click());
    await settle();
    expect(gate()).toBe('shell');
    expect(host.querySelector('.shell-notice--danger[role="alert"]')).not.toBeNull();
    fake.handlers.logout = () => null;
    await act(async () => signOut().click());
    await settle();
    expect(gate()).toBe('welcome');
  });

  it('asks about telemetry only for a workspace identity', async () => {
    const personal = serve(null, settingsFixture({ local_only: true }));
    await mount();
    await settle();
    expect(personal.count('telemetry_enabled')).toBe(0);
    act(() => root.unmount());
    const team = serve(sessionFixture([workspace('b1', 'family', 'employee')]), settingsFixture());
    await mount();
    await settle();
    expect(team.count('telemetry_enabled')).toBe(1);
  });

  it('loads the web-analytics frame only while the reporting gate is open', async () => {
    vi.stubEnv('VITE_ANALYTICS_ID', 'G-ABCDEFGH12');
    const frames = () => document.querySelectorAll('iframe[sandbox]').length;
    serve(null, settingsFixture({ local_only: true }), { telemetry_enabled: () => true });
    await mount();
    await settle();
    expect(frames()).toBe(0);
    act(() => root.unmount());
    const fake = serve(sessionFixture([workspace('b1', 'family', 'employee')]), settingsFixture(), {
      telemetry_enabled: () => true,
    });
    await mount();
    await settle();
    expect(frames()).toBe(1);
    await act(async () => [...host.querySelectorAll<HTMLButtonElement>('.account-link')].at(-1)!.click());
    await settle();
    expect(fake.count('logout')).toBe(1);
    expect(frames()).toBe(0);
    vi.unstubAllEnvs();
  });
});

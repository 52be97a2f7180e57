import { describe, expect, it } from 'vitest';
import type { SessionView, Settings, TrackingState } from '../bridge/records';
import { derive, gateOf, isConfirmedPatch } from './derive';
import { sessionFixture, settingsFixture, workspace } from '../testing/fixtures';

function run(session: SessionView | null, settings: Settings, extra: Partial<Parameters<typeof derive>[0]> = {}) {
  return derive({
    session,
    settings,
    adminBusinessCount: 0,
    timerRunning: false,
    workContextRole: null,
    trackingState: 'tracking',
    consent: null,
    isWindows: false,
    ...extra,
  });
}

const team = (role: string) => sessionFixture([workspace('b1', 'team', role)]);

describe('mode and role', () => {
  it.each([
    ['personal', null, { local_only: true }, { ready: true, taskMode: false, compactNav: false }],
    ['family member', sessionFixture([workspace('b1', 'family', 'employee')]), {}, { taskMode: false }],
    ['team employee', team('employee'), {}, { taskMode: true, compactNav: true, timerEnabled: true }],
    ['team admin', team('admin'), {}, { taskMode: true, compactNav: false }],
    ['team owner', team('owner'), {}, { compactNav: false }],
    [
      'employee here, admin elsewhere',
      sessionFixture([workspace('b1', 'team', 'employee'), workspace('b2', 'team', 'admin')]),
      {},
      { taskMode: true, compactNav: false },
    ],
    ['workspace missing from the list', sessionFixture([workspace('b1', 'family', 'owner')], 'gone'), {}, { taskMode: true }],
    ['signed in without a workspace', sessionFixture([workspace('b1', 'team', 'employee')], null), {}, { ready: false }],
    ['onboarding open', team('employee'), { onboarding_completed: false }, { timerEnabled: false, inSetup: true }],
  ] as const)('%s', (_name, session, patch, expected) => {
    expect(run(session, settingsFixture(patch))).toMatchObject(expected);
  });

  it('an administrator never gets the compact navigation', () => {
    expect(run(team('employee'), settingsFixture(), { adminBusinessCount: 1 })).toMatchObject({
      administrator: true,
      compactNav: false,
    });
  });

  it('invoices show once the work context is loaded, not for owners', () => {
    const s = settingsFixture();
    expect(run(team('employee'), s).invoicesVisible).toBe(false);
    expect(run(team('employee'), s, { workContextRole: 'member' }).invoicesVisible).toBe(true);
    expect(run(team('employee'), s, { workContextRole: 'owner' }).invoicesVisible).toBe(false);
  });
});

describe('shown status', () => {
  it.each([
    [false, false, 'tracking', 'tracking', 'is-tracking'],
    [false, false, 'paused', 'paused', 'is-paused'],
    [false, false, 'idle', 'idle', 'is-idle'],
    [true, false, 'tracking', 'stopped', 'is-paused'],
    [true, true, 'tracking', 'tracking', 'is-tracking'],
    [true, true, 'paused', 'stopped', 'is-paused'],
    [true, true, 'idle', 'idle', 'is-idle'],
  ] as const)('task mode %s, timer %s, state %s', (taskMode, timer, state, shown, cls) => {
    const session = taskMode ? team('employee') : null;
    const d = run(session, settingsFixture({ local_only: !taskMode }), {
      timerRunning: timer,
      trackingState: state as TrackingState,
    });
    expect([d.shownStatus, d.statusClass]).toEqual([shown, cls]);
  });
});

describe('notices', () => {
  const answer = (keys: boolean, declined: boolean) => ({ key_counts_need_consent: keys, capture_declined: declined });
  it("follow the process's answer; the keyboard notice only off Windows", () => {
    const s = settingsFixture();
    expect(run(null, s, { consent: answer(true, false) }).keyboardConsentNeeded).toBe(true);
    expect(run(null, s, { consent: answer(true, false), isWindows: true }).keyboardConsentNeeded).toBe(false);
    expect(run(null, s, { consent: answer(false, true) })).toMatchObject({ keyboardConsentNeeded: false, captureOff: true });
  });

  it('show nothing before the answer came', () => {
    expect(run(null, settingsFixture({ capture_consent_version: 0 }))).toMatchObject({
      keyboardConsentNeeded: false,
      captureOff: false,
    });
  });
});

describe('gateOf', () => {
  const s = settingsFixture;
  it.each([
    ['session unknown', undefined, s(), false, 'loading'],
    ['settings missing', null, null, false, 'loading'],
    ['no workspace chosen', sessionFixture([workspace('b1', 'team', 'employee')], null), s(), false, 'chooser'],
    ['empty business id', sessionFixture([workspace('b1', 'team', 'employee')], ''), s(), false, 'chooser'],
    ['signed out', null, s(), false, 'welcome'],
    ['sign-in asked', null, s(), true, 'login'],
    ['personal, onboarding open', null, s({ local_only: true, onboarding_completed: false }), false, 'onboarding'],
    ['personal, with a workspace-less session', sessionFixture([], null), s({ local_only: true }), true, 'shell'],
    ['workspace', sessionFixture([workspace('b1', 'team', 'employee')]), s(), false, 'shell'],
  ] as const)('%s', (_name, session, settings, signIn, gate) => {
    expect(gateOf(session as SessionView | null | undefined, settings as Settings | null, signIn)).toBe(gate);
  });
});

it('patches of mode, onboarding and consents are confirmed, others optimistic', () => {
  expect(isConfirmedPatch({ local_only: true })).toBe(true);
  expect(isConfirmedPatch({ theme: 'Dark', workspace_browser_consented: true })).toBe(true);
  expect(isConfirmedPatch({ theme: 'Dark' })).toBe(false);
});

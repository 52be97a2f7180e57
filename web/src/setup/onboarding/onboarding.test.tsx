import * as React from 'react';
import { act } from 'react';
import type { Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { mountRoot, unmountRoot } from '../../testing/mount';
import { installFakeBridge } from '../../bridge/fakeBridge';
import type { CaptureManaged, Settings } from '../../bridge/records';
import { settingsFixture } from '../../testing/fixtures';
import OnboardingFlow from './OnboardingFlow';
import { stepList } from './steps';

let host: HTMLElement;
let root: Root;

const policy = (patch: Partial<CaptureManaged> = {}): CaptureManaged => ({
  managed: true,
  allow_employee_override: false,
  family: false,
  require_screenshots: false,
  require_browser_urls: false,
  require_activity_counts: false,
  browser_domain_only: true,
  screenshot_interval_s: null,
  ...patch,
});

beforeEach(async () => {
  installFakeBridge({ permissions_status: () => [] });
  ({ host, root } = await mountRoot());
});

afterEach(() => {
  unmountRoot({ host, root });
});

const $ = <T extends Element = HTMLElement>(selector: string) => host.querySelector<T & HTMLElement>(selector);
const text = (selector: string) => $(selector)?.textContent ?? null;
const click = (selector: string) => act(async () => $(selector)!.click());

// The flow as the root holds it: changes land in the held settings at once unless the save fails.
function Harness(props: {
  initial: Settings;
  policy?: CaptureManaged | null;
  task?: boolean;
  save?: () => boolean;
  onFinish: (consent: boolean) => Promise<boolean>;
}) {
  const [settings, setSettings] = React.useState(props.initial);
  return (
    <OnboardingFlow
      settings={settings}
      captureManaged={props.policy ?? null}
      workspaceTracking={props.task}
      onChange={async (patch) => {
        if (props.save && !props.save()) return false;
        setSettings((s) => ({ ...s, ...patch }));
        return true;
      }}
      onFinish={props.onFinish}
    />
  );
}
describe('step list', () => {
  it.each([
    ['personal with screenshots', settingsFixture({ local_only: true }), null, false, false, [1, 2, 3]],
    ['screenshots off', settingsFixture({ capture_screenshots: false }), null, false, false, [1, 2]],
    ['screenshots off on Windows', settingsFixture({ capture_screenshots: false }), null, false, true, [1, 2, 3]],
    ['locked by policy', settingsFixture(), policy(), false, false, [1, 3]],
    ['locked, screenshots off', settingsFixture({ capture_screenshots: false }), policy(), false, false, [1]],
    ['family with override', settingsFixture(), policy({ allow_employee_override: true }), false, false, [1, 2, 3]],
    ['task mode', settingsFixture(), null, true, false, [1]],
  ] as const)('%s', (_name, settings, managed, task, windows, expected) => {
    expect(stepList(settings, managed, task, windows)).toEqual(expected);
  });
});

describe('OnboardingFlow', () => {
  it('walks the personal steps; switching screenshots off leaves step 2 of 2 with Finish', async () => {
    const onFinish = vi.fn(async () => true);
    await act(async () =>
      root.render(<Harness initial={settingsFixture({ local_only: true, onboarding_completed: false })} onFinish={onFinish} />),
    );
    expect(text('.capture-step-label')).toBe('Step 1 of 3');
    expect(text('.capture-next')).toBe('I understand and consent');
    expect(text('.capture-who-text')).toBe('Only you, on this device. Nothing is uploaded.');
    await click('.capture-next');
    expect(text('.capture-step-label')).toBe('Step 2 of 3');
    expect([...host.querySelectorAll('.capture-pips .pip')].map((p) => p.className)).toEqual([
      'pip done',
      'pip on',
      'pip',
    ]);
    const idle = [...host.querySelectorAll<HTMLSelectElement>('.onb-select')].at(-1)!;
    expect([...idle.options].map((o) => o.textContent)).toEqual(['60 sec', '3 min', '5 min']);
    expect(host.querySelector('select[aria-label="Screenshot interval"]')).not.toBeNull();

    await click('[role="switch"][aria-label="Capture screenshots"]');
    expect(text('.capture-step-label')).toBe('Step 2 of 2');
    expect(text('.capture-next')).toBe('Finish');
    expect(host.querySelector('select[aria-label="Screenshot interval"]')).toBeNull();
    await click('.onb-back');
    expect(text('.capture-step-label')).toBe('Step 1 of 2');
    await click('.capture-next');
    await click('.capture-next');
    expect(onFinish).toHaveBeenCalledExactlyOnceWith(true);
  });

  it('keeps a failed change or finish on screen with the save error until a retry succeeds', async () => {
    let saves = false;
    let finishes = false;
    const onFinish = vi.fn(async () => finishes);
    await act(async () =>
      root.render(
        <Harness
          initial={settingsFixture({ local_only: true, capture_screenshots: false, onboarding_completed: false })}
          save={() => saves}
          onFinish={onFinish}
        />,
      ),
    );
    await click('.capture-next');
    await click('[role="switch"][aria-label="Count keystrokes"]');
    expect(text('[role="alert"]')).toBe('Local settings could not be saved. Try again.');
    expect($('[aria-label="Count keystrokes"]')!.getAttribute('aria-checked')).toBe('true');
    saves = true;
    await click('[role="switch"][aria-label="Count keystrokes"]');
    expect($('[role="alert"]')).toBeNull();

    await click('.capture-next');
    expect(onFinish).toHaveBeenCalledTimes(1);
    expect(text('[role="alert"]')).toBe('Local settings could not be saved. Try again.');
    expect(text('.capture-step-label')).toBe('Step 2 of 2');
    finishes = true;
    await click('.capture-next');
    expect(onFinish).toHaveBeenCalledTimes(2);
    expect($('[role="alert"]')).toBeNull();
  });

  it('"Keep these off" finishes at once with consent false, and only once while saving', async () => {
    let done!: (ok: boolean) => void;
    const onFinish = vi.fn(() => new Promise<boolean>((resolve) => (done = resolve)));
    await act(async () => root.render(<Harness initial={settingsFixture({ local_only: true })} onFinish={onFinish} />));
    await act(async () => {
      $('.capture-skip')!.click();
      $('.capture-skip')!.click();
    });
    expect(onFinish).toHaveBeenCalledExactlyOnceWith(false);
    expect($<HTMLButtonElement>('.capture-next')!.disabled).toBe(true);
    await act(async () => done(true));
  });

  it('in task mode is one page of the required kinds that finishes with consent false', async () => {
    const onFinish = vi.fn(async () => true);
    await act(async () =>
      root.render(
        <Harness
          initial={settingsFixture()}
          task
          policy={policy({ require_screenshots: true, require_browser_urls: true })}
          onFinish={onFinish}
        />,
      ),
    );
    expect($('.capture-steps')).toBeNull();
    expect($('.capture-skip')).toBeNull();
    expect([...host.querySelectorAll('.capture-t')].map((t) => t.textContent)).toEqual([
      'Screenshots',
      'Activity time',
      'Chrome URLs',
    ]);
    expect(text('.capture-who-text')).toBe('Shared with your team or family workspace.');
    expect(text('.capture-next')).toBe('Finish');
    await click('.capture-next');
    expect(onFinish).toHaveBeenCalledExactlyOnceWith(false);
  });

  it('shows a workspace interval read-only, in minutes, seconds or as unavailable', async () => {
    for (const [interval, shown] of [
      [600, '10 min'],
      [45, '45 sec'],
      [null, 'Unavailable'],
    ] as const) {
      await act(async () =>
        root.render(
          <Harness
            key={String(interval)}
            initial={settingsFixture({ onboarding_completed: false })}
            policy={policy({ allow_employee_override: true, family: true, screenshot_interval_s: interval })}
            onFinish={vi.fn()}
          />,
        ),
      );
      await click('.capture-next');
      expect(text('.vm-readonly')).toBe(shown);
    }
  });
});

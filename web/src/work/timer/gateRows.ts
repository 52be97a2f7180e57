import type { TimerStartBlocker } from '../../bridge/records';

export type GateAction =
  | 'consentScreenshots'
  | 'requestScreenRecording'
  | 'openScreenSettings'
  | 'consentActivityCounts'
  | 'consentBrowser'
  | 'requestBrowserAutomation'
  | 'openAutomationSettings';

export type GateRow = { key: string; heading: string; hint: string; actions: { action: GateAction; label: string }[] };

const BROWSER_ORDER: readonly TimerStartBlocker[] = [
  'browser_unsupported',
  'chrome_not_installed',
  'browser_tracking',
  'chrome_not_running',
  'chrome_automation',
];

// The gate's rows for a list of blockers, in the order policy, screenshots, activity counts,
// browser; text keys of the permissions namespace.
export function gateRows(blockers: readonly TimerStartBlocker[]): GateRow[] {
  const has = (b: TimerStartBlocker) => blockers.includes(b);
  const rows: GateRow[] = [];
  if (has('policy_unavailable')) {
    rows.push({ key: 'policy', heading: 'timerGate.policyTitle', hint: 'timerGate.policyUnavailable', actions: [] });
  }
  if (has('screen_capture_consent')) {
    rows.push({
      key: 'screenshots',
      heading: 'timerGate.screenshots',
      hint: 'timerGate.screenConsent',
      actions: [{ action: 'consentScreenshots', label: 'timerGate.allowScreenshots' }],
    });
  } else if (has('screen_recording')) {
    rows.push({
      key: 'screenshots',
      heading: 'timerGate.screenshots',
      hint: 'timerGate.screenRecording',
      actions: [
        { action: 'requestScreenRecording', label: 'timerGate.requestScreenRecording' },
        { action: 'openScreenSettings', label: 'timerGate.screenSettings' },
      ],
    });
  }
  if (has('activity_counts_consent')) {
    rows.push({
      key: 'activity',
      heading: 'timerGate.activityCounts',
      hint: 'timerGate.activityCountsConsent',
      actions: [{ action: 'consentActivityCounts', label: 'timerGate.allowActivityCounts' }],
    });
  }
  const browser = BROWSER_ORDER.find(has);
  if (browser) {
    const actions: GateRow['actions'] =
      browser === 'browser_tracking'
        ? [{ action: 'consentBrowser', label: 'timerGate.allowBrowser' }]
        : browser === 'chrome_automation'
          ? [
              { action: 'requestBrowserAutomation', label: 'timerGate.requestBrowserAutomation' },
              { action: 'openAutomationSettings', label: 'timerGate.automationSettings' },
            ]
          : [];
    rows.push({ key: 'browser', heading: 'timerGate.browser', hint: `timerGate.${browser}`, actions });
  }
  return rows;
}

// Settings pages only open; everything else is followed by a re-check.
export const RECHECK_AFTER: ReadonlySet<GateAction> = new Set([
  'consentScreenshots',
  'requestScreenRecording',
  'consentActivityCounts',
  'consentBrowser',
  'requestBrowserAutomation',
]);

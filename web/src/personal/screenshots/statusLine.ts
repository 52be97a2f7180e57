import type { TFunction } from 'i18next';

export type ShotsContext = {
  intervalSeconds: number | null;
  workspaceTracking: boolean;
  workspaceScreenshotsEnabled?: boolean;
  denied: boolean;
};

export function recordingDeniedView(c: ShotsContext): boolean {
  return c.denied && (!c.workspaceTracking || c.workspaceScreenshotsEnabled === true);
}

export function intervalText(seconds: number | null, t: TFunction): string | undefined {
  if (seconds === null) return undefined;
  if (seconds % 60 === 0) return t('settings:minUnit', { count: seconds / 60 });
  return t('settings:secUnit', { count: seconds });
}

// The line under the title: why screenshots are (not) being taken, and how often.
export function statusLine(c: ShotsContext, t: TFunction): string {
  const interval = intervalText(c.intervalSeconds, t);
  if (recordingDeniedView(c)) return t('media:screenshots.recordingDenied');
  if (c.workspaceTracking && c.workspaceScreenshotsEnabled === false) return t('media:screenshots.workspaceDisabled');
  if (c.workspaceTracking && interval === undefined) return t('media:screenshots.workspaceSchedule');
  if (c.workspaceTracking) return t('media:screenshots.workspaceIntro', { interval });
  return t('media:screenshots.intro', { interval });
}

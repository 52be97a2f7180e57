// Shared by the browser tests of the personal screens: a personal profile that finished setting
// up, the test's clock and zone, and local wall times as Unix seconds.
export const PERSONAL = { local_only: true, onboarding_completed: true, consented: true, capture_consent_version: 1 };

// The page's day: Tuesday 15 December 2026 in Berlin (UTC+1 in winter).
export const ZONE = 'Europe/Berlin';
export const OFFSET_H = 1;

// Unix seconds of a local wall time on 15 December (day 0) or a day relative to it.
export function at(hh, mm = 0, ss = 0, day = 0) {
  return Date.UTC(2026, 11, 15 + day, hh - OFFSET_H, mm, ss) / 1000;
}

// Options of withApp for a personal profile whose page clock starts at the given local time.
export function personalAt(hh, mm, more = {}) {
  return {
    settings: PERSONAL,
    timezone: ZONE,
    clock: { time: at(hh, mm) * 1000 },
    ...more,
  };
}

export const activity = (ts, app_name, duration_s) => ({ ts, app_name, window_title: app_name, pid: 1, duration_s });
export const shot = (ts, display_id = 0, rgb = [80, 110, 200]) => ({ ts, width: 320, height: 200, display_id, rgb });

// Opens a screen by its navigation label.
export async function open(h, label) {
  await h.page.locator('.nav-item', { hasText: label }).click();
}

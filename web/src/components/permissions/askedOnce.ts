// Whether the screen-recording request was used once on this web view (kept across restarts).
const STORAGE_KEY = 'permPromptAsked';

export function readAskedOnce(): boolean {
  try {
    const stored = window.localStorage.getItem(STORAGE_KEY);
    if (stored === null) return false;
    const parsed: unknown = JSON.parse(stored);
    return !!parsed && typeof parsed === 'object' && (parsed as Record<string, unknown>).screen_recording === true;
  } catch {
    return false;
  }
}

export function storeAskedOnce(): void {
  try {
    window.localStorage.setItem(STORAGE_KEY, JSON.stringify({ screen_recording: true }));
  } catch {
    // without storage the flag lasts for this page only
  }
}

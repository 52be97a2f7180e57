import { loadWebAnalytics } from './webAnalytics';

// The web-analytics frame exists only while the reporting gate is open: nothing loads in
// personal mode or before the process allows telemetry.
let frame: HTMLIFrameElement | null = null;

export function openWebAnalytics(doc: Document = document) {
  if (frame) return;
  frame = loadWebAnalytics(import.meta.env.VITE_ANALYTICS_ID, doc, import.meta.env.VITE_ANALYTICS_TAG_URL);
}

export function closeWebAnalytics() {
  frame?.remove();
  frame = null;
}

import { isMeasurementId } from './measurementId';

export const DEFAULT_TAG_URL = 'https://www.googletagmanager.com/gtag/js';

// Only scripts may run in the frame. Without allow-same-origin it gets an opaque origin, so the
// outside tag cannot read the app's DOM, storage or cookies, nor reach the shell's bridge.
const FRAME_SANDBOX = 'allow-scripts';

// Text placed inside an inline <script>: JSON with "<" escaped cannot close the element.
function scriptLiteral(value: string): string {
  return JSON.stringify(value).replace(/</g, '\\u003c');
}

function attributeText(value: string): string {
  return value.replace(/&/g, '&amp;').replace(/"/g, '&quot;').replace(/</g, '&lt;');
}

// The page the frame reports its page view for. Fixed, so that the frame's inline script is
// known when the build writes the content-security policy (it carries the script's hash).
export const APP_PAGE_LOCATION = 'app://localhost/index.html';
export const APP_PAGE_TITLE = 'VemtoTracking';

// The queue snippet that reports one page view for the app's page (not for the frame's own
// about:srcdoc address).
export function analyticsFrameScript(measurementId: string, pageLocation: string, pageTitle: string): string {
  const config = `{page_location:${scriptLiteral(pageLocation)},page_title:${scriptLiteral(pageTitle)}}`;
  return (
    'window.dataLayer=window.dataLayer||[];' +
    'function gtag(){dataLayer.push(arguments);}' +
    "gtag('js',new Date());" +
    `gtag('config',${scriptLiteral(measurementId)},${config});`
  );
}

// The document of the analytics frame: the tag script plus the queue snippet.
export function analyticsFrameDocument(
  measurementId: string,
  tagUrl: string,
  pageLocation: string,
  pageTitle: string,
): string {
  const src = new URL(tagUrl);
  src.searchParams.set('id', measurementId);
  return (
    '<!doctype html><meta charset="utf-8">' +
    `<script async src="${attributeText(src.href)}"></script>` +
    `<script>${analyticsFrameScript(measurementId, pageLocation, pageTitle)}</script>`
  );
}

// Loads the web-analytics tag in a hidden sandboxed frame of its own. Does nothing (returns null)
// unless a well-formed measurement id was configured at build time and the tag address is https.
export function loadWebAnalytics(
  measurementId: string | undefined,
  doc: Document,
  tagUrl: string | undefined = DEFAULT_TAG_URL,
): HTMLIFrameElement | null {
  if (!isMeasurementId(measurementId)) return null;
  const url = tagUrl || DEFAULT_TAG_URL;
  if (!URL.canParse(url) || new URL(url).protocol !== 'https:') return null;

  const frame = doc.createElement('iframe');
  frame.setAttribute('sandbox', FRAME_SANDBOX);
  frame.setAttribute('referrerpolicy', 'no-referrer');
  frame.setAttribute('aria-hidden', 'true');
  frame.setAttribute('tabindex', '-1');
  frame.title = 'analytics';
  frame.style.display = 'none';
  frame.srcdoc = analyticsFrameDocument(measurementId, url, APP_PAGE_LOCATION, APP_PAGE_TITLE);
  doc.body.appendChild(frame);
  return frame;
}

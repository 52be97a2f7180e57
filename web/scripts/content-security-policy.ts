import { createHash } from 'node:crypto';
import { isMeasurementId } from '../src/analytics/measurementId.ts';
import {
  APP_PAGE_LOCATION,
  APP_PAGE_TITLE,
  DEFAULT_TAG_URL,
  analyticsFrameScript,
} from '../src/analytics/webAnalytics.ts';
import { parseDsn } from '../src/bridge/errorReporting.ts';

// Where the web-analytics tag sends its page views.
const ANALYTICS_COLLECT_SOURCES = [
  'https://*.google-analytics.com',
  'https://*.analytics.google.com',
  'https://*.googletagmanager.com',
];

export type PolicyInputs = { errorDsn?: string; analyticsId?: string; analyticsTagUrl?: string };

function originOf(url: string): string | undefined {
  return URL.canParse(url) ? new URL(url).origin : undefined;
}

// The start page's Content-Security-Policy: everything from the app's own origin; images and
// fonts also from data: addresses; the error-report host and, only when a tag is configured,
// the analytics hosts and the hash of the analytics frame's inline script (the frame inherits
// this policy).
export function contentSecurityPolicy({ errorDsn, analyticsId, analyticsTagUrl }: PolicyInputs): string {
  const scripts = ["'self'"];
  const images = ["'self'", 'data:'];
  const connections = ["'self'"];
  const dsn = errorDsn ? parseDsn(errorDsn) : undefined;
  const reportOrigin = dsn ? originOf(dsn.endpoint) : undefined;
  if (reportOrigin) connections.push(reportOrigin);
  const tagOrigin = originOf(analyticsTagUrl || DEFAULT_TAG_URL);
  if (isMeasurementId(analyticsId) && tagOrigin?.startsWith('https:')) {
    const inline = analyticsFrameScript(analyticsId, APP_PAGE_LOCATION, APP_PAGE_TITLE);
    scripts.push(tagOrigin, `'sha256-${createHash('sha256').update(inline).digest('base64')}'`);
    images.push(...ANALYTICS_COLLECT_SOURCES);
    connections.push(tagOrigin, ...ANALYTICS_COLLECT_SOURCES);
  }
  const unique = (list: string[]) => [...new Set(list)].join(' ');
  return [
    "default-src 'self'",
    `script-src ${unique(scripts)}`,
    "style-src 'self'",
    `img-src ${unique(images)}`,
    "font-src 'self' data:",
    `connect-src ${unique(connections)}`,
    "object-src 'none'",
    "base-uri 'none'",
    "form-action 'self'",
    "frame-ancestors 'none'",
  ].join('; ');
}

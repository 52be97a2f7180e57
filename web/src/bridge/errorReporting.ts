// The page's own error reports: a small client that sends error events as envelopes to the
// address configured at build time. Nothing leaves the page while the reporting gate is closed;
// user and request data are never sent and breadcrumbs keep only category, level and time.
export type Level = 'debug' | 'info' | 'warning' | 'error';
export type Breadcrumb = { category: string; level: Level; timestamp: number };

type Dsn = { endpoint: string; publicKey: string };
type Transport = (url: string, body: string) => Promise<unknown>;

const MAX_BREADCRUMBS = 100;

let reportingAllowed = false;
let client: { dsn: Dsn; transport: Transport } | undefined;
const breadcrumbs: Breadcrumb[] = [];

export function setReportingAllowed(allowed: boolean) {
  reportingAllowed = allowed;
}

export function parseDsn(text: string): Dsn | undefined {
  try {
    const url = new URL(text);
    const project = url.pathname.replace(/^\/+|\/+$/g, '');
    if (!url.username || !/^\d+$/.test(project) || !['https:', 'http:'].includes(url.protocol)) return undefined;
    return { endpoint: `${url.protocol}//${url.host}/api/${project}/envelope/`, publicKey: url.username };
  } catch {
    return undefined;
  }
}

// Starts the client once, before the first render. Without a valid address nothing is set up.
export function initErrorReporting(dsnText: string | undefined, transport: Transport = postEnvelope) {
  const dsn = dsnText ? parseDsn(dsnText) : undefined;
  if (!dsn || client) return;
  client = { dsn, transport };
  window.addEventListener('error', (e) => captureException(e.error ?? e.message));
  window.addEventListener('unhandledrejection', (e) => captureException(e.reason));
}

export function addBreadcrumb(category: string, level: Level) {
  if (!reportingAllowed) return;
  breadcrumbs.push({ category, level, timestamp: Date.now() / 1000 });
  if (breadcrumbs.length > MAX_BREADCRUMBS) breadcrumbs.shift();
}

export function captureException(error: unknown, extra?: Record<string, unknown>) {
  if (!client || !reportingAllowed) return;
  const { dsn, transport } = client;
  const event = {
    event_id: crypto.randomUUID().replaceAll('-', ''),
    timestamp: Date.now() / 1000,
    platform: 'javascript',
    level: 'error',
    environment: 'production',
    exception: { values: [describe(error)] },
    extra: extra ?? {},
    breadcrumbs: [...breadcrumbs],
  };
  const payload = JSON.stringify(event);
  const envelope = [
    JSON.stringify({ event_id: event.event_id, sent_at: new Date().toISOString() }),
    JSON.stringify({ type: 'event', length: new TextEncoder().encode(payload).length }),
    payload,
  ].join('\n');
  // The gate is read again at the moment of sending.
  if (!reportingAllowed) return;
  const url = `${dsn.endpoint}?sentry_version=7&sentry_key=${encodeURIComponent(dsn.publicKey)}`;
  transport(url, envelope).catch(() => undefined);
}

function describe(error: unknown) {
  if (error instanceof Error) return { type: error.name, value: error.message, stacktrace: error.stack ?? '' };
  return { type: 'Error', value: String(error) };
}

function postEnvelope(url: string, body: string) {
  return fetch(url, { method: 'POST', body, headers: { 'Content-Type': 'application/x-sentry-envelope' } });
}

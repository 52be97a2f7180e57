import { beforeEach, describe, expect, it, vi } from 'vitest';

describe('page error reporting', () => {
  beforeEach(() => vi.resetModules());

  async function started() {
    const reporting = await import('./errorReporting');
    const sent: { url: string; body: string }[] = [];
    reporting.initErrorReporting('https://abc123@ingest.example.com/42', async (url, body) => {
      sent.push({ url, body });
    });
    return { reporting, sent };
  }

  it('sends nothing while the gate is closed', async () => {
    const { reporting, sent } = await started();
    reporting.addBreadcrumb('app', 'info');
    reporting.captureException(new Error('boom'));
    expect(sent).toHaveLength(0);
  });

  it('sends an error event without user data and with bare breadcrumbs once allowed', async () => {
    const { reporting, sent } = await started();
    reporting.setReportingAllowed(true);
    const { logger } = await import('./logger');
    logger.info('secret message', { token: 'x' });
    reporting.captureException(new TypeError('bad'), { screen: 'dashboard' });
    expect(sent).toHaveLength(1);
    expect(sent[0].url).toBe('https://ingest.example.com/api/42/envelope/?sentry_version=7&sentry_key=abc123');
    const [, item, payload] = sent[0].body.split('\n');
    expect(JSON.parse(item)).toMatchObject({ type: 'event' });
    const event = JSON.parse(payload);
    expect(event.exception.values[0]).toMatchObject({ type: 'TypeError', value: 'bad' });
    expect(event.extra).toEqual({ screen: 'dashboard' });
    expect(event.user).toBeUndefined();
    expect(event.request).toBeUndefined();
    expect(event.breadcrumbs).toEqual([{ category: 'app', level: 'info', timestamp: expect.any(Number) }]);
    expect(payload).not.toContain('secret message');
  });

  it('ignores an address that is not a valid DSN', async () => {
    const reporting = await import('./errorReporting');
    expect(reporting.parseDsn('not a url')).toBeUndefined();
    expect(reporting.parseDsn('https://ingest.example.com/42')).toBeUndefined();
    expect(reporting.parseDsn('https://k@ingest.example.com/x')).toBeUndefined();
  });
});

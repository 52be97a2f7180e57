import { createHash } from 'node:crypto';
import { describe, expect, it } from 'vitest';
import { APP_PAGE_LOCATION, APP_PAGE_TITLE, analyticsFrameScript } from '../src/analytics/webAnalytics';
import { contentSecurityPolicy } from './content-security-policy';

function directives(policy: string) {
  return Object.fromEntries(policy.split('; ').map((d) => [d.split(' ')[0], d.split(' ').slice(1)]));
}

describe('contentSecurityPolicy', () => {
  it('allows only the app itself without a report host or a tag', () => {
    const d = directives(contentSecurityPolicy({}));
    expect(d['script-src']).toEqual(["'self'"]);
    expect(d['style-src']).toEqual(["'self'"]);
    expect(d['img-src']).toEqual(["'self'", 'data:']);
    expect(d['font-src']).toEqual(["'self'", 'data:']);
    expect(d['connect-src']).toEqual(["'self'"]);
    expect(d['object-src']).toEqual(["'none'"]);
    expect(contentSecurityPolicy({})).not.toContain('unsafe');
  });

  it('lets reports reach the error-report host only', () => {
    const d = directives(contentSecurityPolicy({ errorDsn: 'https://abc@ingest.example.com/42' }));
    expect(d['connect-src']).toEqual(["'self'", 'https://ingest.example.com']);
    expect(d['script-src']).toEqual(["'self'"]);
  });

  it('ignores a malformed report address and a malformed measurement id', () => {
    expect(contentSecurityPolicy({ errorDsn: 'not a dsn', analyticsId: 'G-abc' })).toBe(contentSecurityPolicy({}));
  });

  it('admits the analytics tag and its frame script by hash when configured', () => {
    const d = directives(
      contentSecurityPolicy({ analyticsId: 'G-ABCDEFGH12', analyticsTagUrl: 'https://tags.example/gtag/js' }),
    );
    const inline = analyticsFrameScript('G-ABCDEFGH12', APP_PAGE_LOCATION, APP_PAGE_TITLE);
    const hash = `'sha256-${createHash('sha256').update(inline).digest('base64')}'`;
    expect(d['script-src']).toEqual(["'self'", 'https://tags.example', hash]);
    expect(d['connect-src']).toContain('https://tags.example');
    expect(d['img-src']).toContain('https://*.google-analytics.com');
  });
});

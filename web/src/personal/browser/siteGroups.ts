import type { BrowserVisit } from '../../bridge/records';

export type SiteGroup = { site: string; total: number; first: number; browser: string | null };

const SITE_COLORS = ['lavender', 'mint', 'sky', 'amber', 'teal', 'rose'];

// The host without one leading "www"; the whole text when it is no address with a host.
export function siteOf(url: string): string {
  let host = '';
  try {
    host = new URL(url).hostname;
  } catch {
    return url;
  }
  if (!host) return url;
  return host.startsWith('www.') ? host.slice(4) : host;
}

// Visits (newest first) grouped by site, most time first; equal totals keep the newest site first.
export function groupVisits(visits: readonly BrowserVisit[]): SiteGroup[] {
  const groups = new Map<string, SiteGroup>();
  for (const visit of visits) {
    const site = siteOf(visit.url);
    const group = groups.get(site);
    if (!group) {
      groups.set(site, { site, total: visit.duration_s, first: visit.ts, browser: visit.browser });
      continue;
    }
    group.total += visit.duration_s;
    group.first = Math.min(group.first, visit.ts);
    group.browser ??= visit.browser;
  }
  return [...groups.values()].sort((a, b) => b.total - a.total);
}

export function siteColor(site: string): string {
  let h = 0;
  for (let i = 0; i < site.length; i++) h = (Math.imul(h, 31) + site.charCodeAt(i)) >>> 0;
  return `var(--data-${SITE_COLORS[h % 6]})`;
}

// 1h 5m, 12m, 42s.
export function visitDuration(s: number): string {
  const h = Math.floor(s / 3600);
  const m = Math.floor((s % 3600) / 60);
  if (h > 0) return `${h}h ${m}m`;
  if (m > 0) return `${m}m`;
  return `${s}s`;
}

import { useCallback, useEffect, useState } from 'react';
import { useNewestAnswer } from '../../bridge/useNewestAnswer';
import { invokeCommand } from '../../bridge/invoke';
import type {
  BrowserVisitRow,
  EmployeeActivity,
  KeystrokeBucketRow,
  ReportPeriod,
  ScreenshotMetaRow,
} from '../../bridge/records';
import { webViewTimeZone } from '../shared/adminFunctions';
import { periodBounds } from '../../format/reportFormat';

export const SCREENSHOT_PAGE = 50;

export type Reports = {
  activity: EmployeeActivity;
  buckets: KeystrokeBucketRow[];
  visits: BrowserVisitRow[];
  screenshots: ScreenshotMetaRow[];
  period: ReportPeriod;
  hasMore: boolean;
};

// The four reports of one employee for one period, loaded together. Only the newest load is
// applied, so a slower answer for older dates never replaces a newer one; a failed load keeps
// the figures of the last good one.
export function useEmployeeReports(
  businessId: string,
  employeeId: string,
  fromDate: string,
  toDate: string,
  invalidText: string,
  reloadKey: string,
) {
  const [reports, setReports] = useState<Reports | null>(null);
  const [loading, setLoading] = useState(false);
  const [loadingMore, setLoadingMore] = useState(false);
  const [error, setError] = useState('');
  const newest = useNewestAnswer();

  useEffect(() => {
    const request = newest.next();
    const { from, to } = periodBounds(fromDate, toDate);
    if (!Number.isFinite(from) || !Number.isFinite(to) || fromDate > toDate || from >= to) {
      setError(invalidText);
      setLoading(false);
      return;
    }
    const period: ReportPeriod = { from_date: fromDate, to_date: toDate, timezone: webViewTimeZone(), from, to };
    const args = { businessId, employeeId, period };
    setLoading(true);
    setError('');
    Promise.all([
      invokeCommand('admin_employee_activity', args),
      invokeCommand('admin_employee_keystrokes', args),
      invokeCommand('admin_employee_browser', args),
      invokeCommand('admin_employee_screenshots', { ...args, limit: SCREENSHOT_PAGE, offset: 0 }),
    ])
      .then(([activity, buckets, visits, page]) => {
        if (!request.isNewest()) return;
        const screenshots = page?.screenshots ?? [];
        setReports({
          activity: { samples: activity?.samples ?? [], breakdown: activity?.breakdown ?? [] },
          buckets: buckets ?? [],
          visits: visits ?? [],
          screenshots,
          period,
          hasMore: screenshots.length === SCREENSHOT_PAGE,
        });
      })
      .catch((failure: unknown) => {
        if (request.isNewest()) setError(String(failure));
      })
      .finally(() => {
        if (request.isNewest()) setLoading(false);
      });
  }, [businessId, employeeId, fromDate, toDate, invalidText, reloadKey, newest]);

  const loadMore = useCallback(() => {
    if (!reports || loadingMore) return;
    const request = newest.current();
    setLoadingMore(true);
    invokeCommand('admin_employee_screenshots', {
      businessId,
      employeeId,
      period: reports.period,
      limit: SCREENSHOT_PAGE,
      offset: reports.screenshots.length,
    })
      .then((page) => {
        if (!request.isNewest()) return;
        const more = page?.screenshots ?? [];
        setReports((r) =>
          r && { ...r, screenshots: [...r.screenshots, ...more], hasMore: more.length === SCREENSHOT_PAGE },
        );
      })
      .catch((failure: unknown) => {
        if (request.isNewest()) setError(String(failure));
      })
      .finally(() => setLoadingMore(false));
  }, [reports, loadingMore, businessId, employeeId, newest]);

  return { reports, loading, loadingMore, error, loadMore };
}

import { useTranslation } from 'react-i18next';
import type { BrowserVisitRow } from '../../bridge/records';
import { formatClock, formatReportDuration, hostColor, hostOf } from '../../format/reportFormat';
import { UserText } from '../../components/UserText';

// Every visit of the period, longest first.
export function BrowserReport({ visits }: { visits: BrowserVisitRow[] }) {
  const { t } = useTranslation('screens');
  if (visits.length === 0) return <p className="muted">{t('detail.browser.empty')}</p>;
  const ordered = [...visits].sort((a, b) => b.duration_s - a.duration_s);
  return (
    <div className="card vm-empbrowser">
      <h2 className="vm-panel__title">{t('detail.browser.title')}</h2>
      <table className="vm-tbl">
        <thead>
          <tr>
            <th>{t('detail.browser.domain')}</th>
            <th>{t('detail.browser.time')}</th>
            <th className="r">{t('detail.browser.duration')}</th>
            <th>{t('detail.browser.browserCol')}</th>
          </tr>
        </thead>
        <tbody>
          {ordered.map((visit, i) => {
            const host = hostOf(visit.url);
            return (
              <tr key={`${visit.ts}-${i}`}>
                <td>
                  <span className="vm-tbl__domain" title={visit.page_title || visit.url}>
                    <span className="vm-tbl__fav" style={{ background: hostColor(host) }}>
                      {host.charAt(0).toUpperCase()}
                    </span>
                    <UserText lines={1}>{host}</UserText>
                  </span>
                </td>
                <td className="vm-tbl__time">{formatClock(visit.ts)}</td>
                <td className="r vm-tbl__dur">{formatReportDuration(visit.duration_s)}</td>
                <td>{visit.browser ? <UserText lines={1}>{visit.browser}</UserText> : '—'}</td>
              </tr>
            );
          })}
        </tbody>
      </table>
    </div>
  );
}

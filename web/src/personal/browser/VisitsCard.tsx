import { useTranslation } from 'react-i18next';
import type { BrowserVisit } from '../../bridge/records';
import { Card } from '../../components/Card';
import { clockTime } from '../../format/display';
import { LiveBadge } from '../common/LiveBadge';
import { useLanguage } from '../../i18n/useLanguage';
import { groupVisits, siteColor, visitDuration } from './siteGroups';

type Props = { visits: BrowserVisit[]; live: boolean; anyGranted: boolean };

export function VisitsCard({ visits, live, anyGranted }: Props) {
  const { t } = useTranslation('media');
  const language = useLanguage();
  const groups = groupVisits(visits);
  return (
    <Card>
      <div className="vm-panel__head">
        <div>
          <h2 className="vm-panel__title">{t('browser.visitedTitle')}</h2>
          {groups.length > 0 ? <p className="vm-panel__sub">{t('browser.visitedSub')}</p> : null}
        </div>
        {groups.length > 0 && live ? <LiveBadge text={t('browser.live')} /> : null}
      </div>
      {groups.length === 0 ? (
        <p className="muted">{anyGranted ? t('browser.native.emptyReady') : t('browser.native.emptyAccess')}</p>
      ) : (
        <table className="vm-tbl">
          <thead>
            <tr>
              <th>{t('browser.colDomain')}</th>
              <th>{t('browser.colStart')}</th>
              <th className="r">{t('browser.colDuration')}</th>
              <th>{t('browser.colBrowser')}</th>
            </tr>
          </thead>
          <tbody>
            {groups.map((g) => (
              <tr key={g.site}>
                <td>
                  <span className="vm-tbl__domain">
                    <span className="vm-tbl__fav" style={{ background: siteColor(g.site) }}>
                      {[...g.site][0]?.toUpperCase()}
                    </span>
                    <span className="vm-tbl__name">{g.site}</span>
                  </span>
                </td>
                <td className="vm-tbl__time">{clockTime(g.first, language)}</td>
                <td className="r vm-tbl__dur">{visitDuration(g.total)}</td>
                <td>
                  {g.browser ? (
                    <span className="muted" style={{ fontWeight: 600 }}>
                      {g.browser}
                    </span>
                  ) : (
                    '—'
                  )}
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      )}
    </Card>
  );
}

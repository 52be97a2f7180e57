import { memo } from 'react';
import { useTranslation } from 'react-i18next';
import type { AppTotal } from '../../bridge/records';
import { Card } from '../../components/Card';
import { durationText } from '../common/format';
import { appColor } from './derive';

// Rendered again only when the poll brought a new list of applications.
export const BreakdownCard = memo(function BreakdownCard({ byApp }: { byApp: AppTotal[] }) {
  const { t } = useTranslation('screens');
  const most = byApp[0]?.total_s || 1;
  return (
    <Card>
      <div className="vm-panel__head">
        <div>
          <h2 className="vm-panel__title">{t('dashboard.appBreakdownTitle')}</h2>
        </div>
      </div>
      {byApp.length === 0 ? (
        <p className="muted" style={{ fontSize: 12 }}>
          {t('dashboard.appBreakdownEmpty')}
        </p>
      ) : (
        <div className="vm-byapp">
          {byApp.map((app) => {
            const color = appColor(app.app_name, byApp);
            return (
              <div className="vm-byapp__row" key={app.app_name}>
                <span className="vm-byapp__name" title={app.app_name}>
                  <span className="vm-byapp__dot" style={{ background: color }} />
                  <span>{app.app_name}</span>
                </span>
                <span className="vm-byapp__track">
                  <span
                    className="vm-byapp__fill"
                    style={{ display: 'block', width: `${(app.total_s / most) * 100}%`, background: color }}
                  />
                </span>
                <span className="vm-byapp__val">{durationText(app.total_s)}</span>
              </div>
            );
          })}
        </div>
      )}
    </Card>
  );
});

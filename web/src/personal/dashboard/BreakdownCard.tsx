import { memo } from 'react';
import { useTranslation } from 'react-i18next';
import type { AppTotal } from '../../bridge/records';
import { Card } from '../../components/Card';
import { durationText } from '../../format/display';
import { appColor } from './derive';
import { shownText } from '../../format/isolate';

type RowProps = { name: string; seconds: number; most: number; color: string };

// Only the rows whose time, colour or scale changed are drawn again.
const AppRow = memo(function AppRow({ name, seconds, most, color }: RowProps) {
  return (
    <div className="vm-byapp__row">
      <span className="vm-byapp__name" title={shownText(name)}>
        <span className="vm-byapp__dot" style={{ background: color }} />
        <span>{shownText(name)}</span>
      </span>
      <span className="vm-byapp__track">
        <span
          className="vm-byapp__fill"
          style={{ display: 'block', width: `${(seconds / most) * 100}%`, background: color }}
        />
      </span>
      <span className="vm-byapp__val">{durationText(seconds)}</span>
    </div>
  );
});

// Rendered again only when the poll brought a new list of applications.
export const BreakdownCard = memo(function BreakdownCard({ byApp, apps }: { byApp: AppTotal[]; apps: string[] }) {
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
          {byApp.map((app) => (
            <AppRow
              key={app.app_name}
              name={app.app_name}
              seconds={app.total_s}
              most={most}
              color={appColor(app.app_name, apps)}
            />
          ))}
        </div>
      )}
    </Card>
  );
});

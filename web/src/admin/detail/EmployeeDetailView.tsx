import { useId, useState } from 'react';
import { useTranslation } from 'react-i18next';
import type { RosterEntry } from '../../bridge/records';
import { AppWindowIcon, ArrowLeftIcon, CalendarIcon, CameraIcon, ChevronRightIcon, ClockIcon, KeyboardIcon } from '../../components/icons';
import { StatTile } from '../../components/StatTile';
import { currentLanguage } from '../../i18n';
import { ScreenshotReport } from '../../components/screenshots/ScreenshotReport';
import { initialsOf, localDate, presenceOf } from '../shared/adminFunctions';
import { orderedBreakdown } from './activityLayout';
import { ActivityReport } from './ActivityReport';
import { BrowserReport } from './BrowserReport';
import { KeystrokeReport } from './KeystrokeReport';
import { formatReportDuration } from '../../format/reportFormat';
import { type Reports, useEmployeeReports } from './useEmployeeReports';
import { UserText } from '../../components/UserText';
import { useRovingFocus } from '../../components/useRovingFocus';

type Props = {
  businessId: string;
  employee: RosterEntry;
  currentUserId?: string | null;
  onBack?: () => void;
};

type Mode = 'day' | 'range';
const MODES = ['day', 'range'] as const;
const TABS = ['activity', 'keystrokes', 'browser', 'screenshots'] as const;
type Tab = (typeof TABS)[number];

// The reports of one member for a day or a range of days.
export function EmployeeDetailView({ businessId, employee, currentUserId, onBack }: Props) {
  const { t, i18n } = useTranslation('screens');
  const todayText = localDate(new Date());
  const [mode, setMode] = useState<Mode>('day');
  const [day, setDay] = useState(todayText);
  const [rangeFrom, setRangeFrom] = useState(todayText);
  const [rangeTo, setRangeTo] = useState(todayText);
  const [tab, setTab] = useState<Tab>('activity');
  const [from, to] = mode === 'day' ? [day, day] : [rangeFrom, rangeTo];
  const { reports, loading, loadingMore, error, loadMore } = useEmployeeReports(
    businessId,
    employee.id,
    from,
    to,
    t('detail.errorStartAfterEnd'),
    `${mode}|${i18n.language}`,
  );
  const modeLabel = mode === 'day' ? t('detail.singleDay') : t('detail.dateRange');
  const modeTab = useRovingFocus({ count: MODES.length, current: MODES.indexOf(mode), onMove: (i) => setMode(MODES[i]!) });
  const reportTab = useRovingFocus({ count: TABS.length, current: TABS.indexOf(tab), onMove: (i) => setTab(TABS[i]!) });
  const ids = useId();

  return (
    <div className="vm-adminboard vm-empdetail">
      {onBack ? (
        <button type="button" className="vm-empdetail__back" onClick={onBack}>
          <ArrowLeftIcon width={16} height={16} /> {t('detail.back')}
        </button>
      ) : null}
      <nav className="vm-empdetail__crumb muted" aria-label={t('common:landmarks.youAreHere')}>
        {t('common:nav.TeamOverview')} <ChevronRightIcon width={12} height={12} /> {t('common:nav.Members')}{' '}
        <ChevronRightIcon width={12} height={12} />{' '}
        <span className="here" aria-current="page">
          <UserText lines={1}>{employee.display_name}</UserText>
        </span>
      </nav>
      <div className="vm-empdetail__head">
        <span className="vm-empdetail__avatar vm-adminboard__avatar">
          {initialsOf(employee.display_name)}
          <span className={`vm-adminboard__dot vm-adminboard__dot--${presenceOf(employee.last_seen)}`} />
        </span>
        <div className="vm-empdetail__who">
          <div className="vm-empdetail__name">
            <UserText lines={2}>{employee.display_name}</UserText>{' '}
            {employee.id === currentUserId ? (
              <span className="vemto-badge vemto-badge--positive">{t('admin.you')}</span>
            ) : null}
          </div>
          <div className="muted">
            <UserText lines={1}>{employee.email || employee.username}</UserText>
          </div>
        </div>
        <div className="vm-empdetail__dates">
          <div className="segmented" role="tablist" aria-label={t('detail.dateMode')}>
            {MODES.map((m, index) => (
              <button
                key={m}
                {...modeTab(index)}
                type="button"
                role="tab"
                aria-selected={mode === m}
                className={mode === m ? 'active' : undefined}
                onClick={() => setMode(m)}
              >
                {m === 'day' ? t('detail.singleDay') : t('detail.dateRange')}
              </button>
            ))}
          </div>
          {mode === 'day' ? (
            <label className="vm-empdetail__date">
              <CalendarIcon width={16} height={16} />
              <input
                type="date"
                name="day"
                aria-label={t('detail.day')}
                value={day}
                max={todayText}
                onChange={(e) => setDay(e.target.value)}
              />
            </label>
          ) : (
            <>
              <label className="vm-empdetail__date">
                <span className="vm-empdetail__datelbl">{t('detail.from')}</span>
                <input
                  type="date"
                  name="from"
                  value={rangeFrom}
                  max={rangeTo}
                  onChange={(e) => setRangeFrom(e.target.value)}
                />
              </label>
              <label className="vm-empdetail__date">
                <span className="vm-empdetail__datelbl">{t('detail.to')}</span>
                <input
                  type="date"
                  name="to"
                  value={rangeTo}
                  min={rangeFrom}
                  max={todayText}
                  onChange={(e) => setRangeTo(e.target.value)}
                />
              </label>
            </>
          )}
        </div>
      </div>
      {error ? (
        <div className="auth-err" role="alert">
          {error}
        </div>
      ) : null}
      <SummaryTiles reports={reports} modeLabel={modeLabel} />
      <div className="vm-empdetail__tabs" role="tablist" aria-label={t('detail.reports')}>
        {TABS.map((id, index) => (
          <button
            key={id}
            {...reportTab(index)}
            id={`${ids}-${id}`}
            type="button"
            role="tab"
            aria-selected={tab === id}
            aria-controls={`${ids}-panel`}
            className={tab === id ? 'vm-empdetail__tab on' : 'vm-empdetail__tab'}
            onClick={() => setTab(id)}
          >
            {t(`detail.tabs.${id}`)}
          </button>
        ))}
      </div>
      <div className="vm-empdetail__panel" role="tabpanel" id={`${ids}-panel`} aria-labelledby={`${ids}-${tab}`}>
        {loading ? (
          <p className="muted">{t('detail.loadingReports')}</p>
        ) : error || !reports ? null : tab === 'activity' ? (
          <ActivityReport activity={reports.activity} />
        ) : tab === 'keystrokes' ? (
          <KeystrokeReport buckets={reports.buckets} />
        ) : tab === 'browser' ? (
          <BrowserReport visits={reports.visits} />
        ) : (
          <ScreenshotReport
            screenshots={reports.screenshots}
            hasMore={reports.hasMore}
            loadingMore={loadingMore}
            onLoadMore={loadMore}
          />
        )}
      </div>
    </div>
  );
}

function SummaryTiles({ reports, modeLabel }: { reports: Reports | null; modeLabel: string }) {
  const { t } = useTranslation('screens');
  const apps = orderedBreakdown(reports?.activity ?? null);
  const total = apps.reduce((s, a) => s + a.duration_s, 0);
  const top = apps[0];
  const keys = (reports?.buckets ?? []).reduce((s, b) => s + b.count, 0);
  const shots = reports?.screenshots.length ?? 0;
  return (
    <div className="vm-statgrid">
      <StatTile
        focal
        icon={<ClockIcon />}
        label={t('detail.summary.activeTime')}
        value={formatReportDuration(total)}
        sub={modeLabel}
      />
      <StatTile
        icon={<AppWindowIcon />}
        label={t('detail.summary.topApp')}
        value={top?.app_name ?? '—'}
        delta={total > 0 && top ? `${Math.round((top.duration_s / total) * 100)}%` : undefined}
        deltaDir="none"
        sub={total > 0 && top ? formatReportDuration(top.duration_s) : modeLabel}
      />
      <StatTile icon={<KeyboardIcon />} label={t('detail.summary.keypresses')} value={keys.toLocaleString(currentLanguage())} sub={modeLabel} />
      <StatTile
        icon={<CameraIcon />}
        label={t('detail.summary.screenshots')}
        value={`${shots}${reports?.hasMore ? '+' : ''}`}
        sub={modeLabel}
      />
    </div>
  );
}

import { createContext, useContext, useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { invokeCommand } from '../../bridge/invoke';
import type { DashboardData } from '../../bridge/records';
import { Card } from '../../components/Card';
import { CutWords } from '../../components/CutWords';
import { AppWindowIcon, CameraIcon, ClockIcon, KeyboardIcon } from '../../components/icons';
import { Sparkline } from '../../components/Sparkline';
import { StatTile } from '../../components/StatTile';
import { recordAnswer } from '../common/answers';
import { dayDate, durationText, formatCount } from '../../format/display';
import { nowSecond, startOfToday } from '../common/localDay';
import { useLatestPoll } from '../common/useLatestPoll';
import { useLanguage } from '../../i18n/useLanguage';
import { BreakdownCard } from './BreakdownCard';
import { type Days, type DayView, nextDayView } from './dayView';
import { DAY_S, type Delta, percentChange, screenshotDifference, topAppShare } from './derive';
import { TimelineCard } from './TimelineCard';

const POLL_MS = 3000;

const readDay = async (fromTs: number, toTs: number) =>
  recordAnswer<DashboardData>(await invokeCommand('dashboard_data', { fromTs, toTs }), 'dashboard_data', [
    'by_app',
    'timeline',
  ]);

async function readDays(): Promise<Days> {
  const dayStart = startOfToday();
  const now = nowSecond();
  const today = await readDay(dayStart, now);
  const previous = await readDay(dayStart - DAY_S, now - DAY_S);
  return { today, previous, dayStart, now };
}

function TopAppTime({ seconds }: { seconds: number }) {
  const h = Math.floor(seconds / 3600);
  const m = Math.floor((seconds % 3600) / 60);
  return (
    <span className="vemto-stat__delta-stack">
      {h > 0 ? (
        <>
          {`${h}h`}
          <br />
        </>
      ) : null}
      {`${m}m`}
    </span>
  );
}

// The tiles' charts draw today's hourly series from here, so a new series redraws the charts
// alone and a tile is drawn again only when its own text changes.
const Series = createContext<readonly number[]>([]);

function SeriesChart({ color }: { color: string }) {
  return <Sparkline values={useContext(Series)} color={color} />;
}

const TILE = {
  active: { icon: <ClockIcon />, chart: <SeriesChart color="#9d92f7" /> },
  topApp: { icon: <AppWindowIcon />, chart: <SeriesChart color="#8b7cf0" /> },
  keys: { icon: <KeyboardIcon />, chart: <SeriesChart color="#38bdf8" /> },
  shots: { icon: <CameraIcon />, chart: <SeriesChart color="#34d399" /> },
};

// Today's record of the current capture against the same span of the previous day.
export default function DashboardScreen() {
  const { t } = useTranslation('screens');
  const [view, setView] = useState<DayView>();
  const [error, setError] = useState<string>();
  useLatestPoll({
    read: readDays,
    onAnswer: (answer) => {
      setView((shown) => nextDayView(shown, answer));
      setError(undefined);
    },
    onError: (err) => setError(String(err)),
    intervalMs: POLL_MS,
  });

  if (error !== undefined) return <Card>{t('dashboard.loadFailed', { error })}</Card>;
  if (!view) return <Card>{t('dashboard.loading')}</Card>;

  return <DashboardView view={view} />;
}

// The ready screen for today's answer against the previous day's.
function DashboardView({ view }: { view: DayView }) {
  const { today, previous, series } = view;
  const { t } = useTranslation('screens');
  const language = useLanguage();
  // Looking up a text costs more than the rest of a poll's render: each is looked up once per language.
  const text = useMemo(
    () => ({
      greeting: t('dashboard.greeting'),
      activeTime: t('dashboard.activeTimeToday'),
      topApp: t('dashboard.topApp'),
      keypresses: t('dashboard.keypresses'),
      keypressesUnavailable: t('dashboard.keypressesUnavailable'),
      screenshots: t('dashboard.screenshots'),
      vsYesterday: t('dashboard.vsYesterday'),
      today: t('dashboard.today'),
    }),
    [t],
  );
  const sub = (delta: Delta | undefined) => (delta ? text.vsYesterday : text.today);
  const activeDelta = percentChange(today.total_active_s, previous.total_active_s);
  // null where this desktop cannot count keys: no figure, and no change against a day that had one.
  const keys = today.keypresses;
  const keysDelta = keys !== null && previous.keypresses !== null ? percentChange(keys, previous.keypresses) : undefined;
  const shotsDelta = screenshotDifference(today.screenshots, previous.screenshots);
  const topSeconds = today.by_app[0]?.total_s ?? 0;
  const topTime = useMemo(() => (topSeconds > 0 ? <TopAppTime seconds={topSeconds} /> : undefined), [topSeconds]);
  const share = topAppShare(today);
  const date = useMemo(() => dayDate(view.dayStart, language), [view.dayStart, language]);

  return (
    <>
      <p className="dash-intro">
        {text.greeting} · <b>{date}</b>
      </p>
      <Series.Provider value={series}>
        <div className="grid vm-statgrid">
          <StatTile
            focal
            icon={TILE.active.icon}
            label={text.activeTime}
            value={durationText(today.total_active_s)}
            delta={activeDelta?.text}
            deltaDir={activeDelta?.dir}
            sub={sub(activeDelta)}
            chart={TILE.active.chart}
          />
          <StatTile
            icon={TILE.topApp.icon}
            label={text.topApp}
            value={today.top_app == null ? '—' : <CutWords>{today.top_app}</CutWords>}
            delta={topTime}
            deltaDir="none"
            sub={share !== undefined ? `${share}%` : undefined}
            chart={TILE.topApp.chart}
          />
          {keys !== null ? (
            <StatTile
              icon={TILE.keys.icon}
              label={text.keypresses}
              value={formatCount(keys, language)}
              delta={keysDelta?.text}
              deltaDir={keysDelta?.dir}
              sub={sub(keysDelta)}
              chart={TILE.keys.chart}
            />
          ) : (
            <StatTile muted icon={TILE.keys.icon} label={text.keypresses} value="—" sub={text.keypressesUnavailable} />
          )}
          <StatTile
            icon={TILE.shots.icon}
            label={text.screenshots}
            value={String(today.screenshots)}
            delta={shotsDelta?.text}
            deltaDir={shotsDelta?.dir}
            sub={sub(shotsDelta)}
            chart={TILE.shots.chart}
          />
        </div>
      </Series.Provider>
      <div className="vm-row2">
        <TimelineCard apps={view.apps} empty={today.timeline.length === 0} axis={view.axis} runs={view.runs} />
        <BreakdownCard byApp={today.by_app} apps={view.apps} />
      </div>
    </>
  );
}

import { useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import type { CaptureManaged, Settings } from '../../bridge/records';
import { isWindowsUserAgent } from '../../bridge/platform';
import { ArrowLeftIcon, ArrowRightIcon, CheckIcon } from '../../components/icons';
import { SetupFrame } from '../SetupFrame';
import { CaptureSetupStep } from './CaptureSetupStep';
import { ConsentStep } from './ConsentStep';
import { PermissionsStep } from './PermissionsStep';
import { type StepId, personaOf, positionOf, stepList } from './steps';

type Props = {
  settings: Settings;
  captureManaged: CaptureManaged | null;
  workspaceTracking?: boolean;
  onChange: (patch: Partial<Settings>) => Promise<boolean>;
  onFinish: (consent: boolean) => Promise<boolean>;
};

// Shows what is captured, lets the user set capture up, and records the answer at the end.
export default function OnboardingFlow({
  settings,
  captureManaged,
  workspaceTracking = false,
  onChange,
  onFinish,
}: Props) {
  const { t } = useTranslation(['welcome', 'onboarding', 'auth', 'media']);
  const [current, setCurrent] = useState<StepId>(1);
  const [busy, setBusy] = useState(false);
  const [finishFailed, setFinishFailed] = useState(false);
  const [changeFailed, setChangeFailed] = useState(false);
  const finishing = useRef(false);

  const steps = stepList(settings, captureManaged, workspaceTracking, isWindowsUserAgent);
  const position = positionOf(steps, current);
  const shown = steps[position];
  const last = position === steps.length - 1;

  const finish = async (consent: boolean) => {
    if (finishing.current) return;
    finishing.current = true;
    setBusy(true);
    setFinishFailed(false);
    try {
      if (!(await onFinish(consent))) setFinishFailed(true);
    } finally {
      finishing.current = false;
      setBusy(false);
    }
  };

  // A failed change snaps back to the process's settings; the message stays until a save succeeds.
  const change = async (patch: Partial<Settings>) => {
    const saved = await onChange(patch);
    setChangeFailed(!saved);
    if (saved) setFinishFailed(false);
  };

  const next = () => (last ? void finish(!workspaceTracking) : setCurrent(steps[position + 1]));
  const back = () => setCurrent(steps[Math.max(0, position - 1)]);
  const finishLabel = last && (workspaceTracking || shown !== 1);

  return (
    <SetupFrame className="onboarding-screen" brand={false} screen={`onboarding-${shown}`}>
      {workspaceTracking ? null : (
        <div className="capture-steps">
          <div className="capture-pips">
            {steps.map((id, at) => (
              <span key={id} className={at < position ? 'pip done' : at === position ? 'pip on' : 'pip'} />
            ))}
          </div>
          <div className="capture-step-label">
            {t('media:ui.stepOf', { current: position + 1, total: steps.length })}
          </div>
        </div>
      )}
      <div className="login-card">
        {shown === 1 ? (
          <ConsentStep
            persona={personaOf(settings, captureManaged)}
            taskMode={workspaceTracking}
            policy={captureManaged}
          />
        ) : shown === 2 ? (
          <CaptureSetupStep settings={settings} policy={captureManaged} onChange={(p) => void change(p)} />
        ) : (
          <PermissionsStep />
        )}
      </div>
      {finishFailed || changeFailed ? (
        <p className="login-error" role="alert">
          {t('welcome:consent.saveError')}
        </p>
      ) : null}
      <div className="capture-foot">
        {workspaceTracking ? (
          <span />
        ) : shown === 1 ? (
          <button type="button" className="capture-skip" disabled={busy} onClick={() => void finish(false)}>
            {t('welcome:consent.skip')}
          </button>
        ) : (
          <button type="button" className="capture-skip onb-back" disabled={busy} onClick={back}>
            <ArrowLeftIcon />
            {t('auth:login.back')}
          </button>
        )}
        <button type="button" className="auth-btn capture-next" disabled={busy} onClick={next}>
          {finishLabel ? (
            <>
              <CheckIcon />
              {t('onboarding:actions.finish')}
            </>
          ) : (
            <>
              {shown === 1 ? t('welcome:consent.accept') : t('welcome:consent.next')}
              {last ? null : <ArrowRightIcon />}
            </>
          )}
        </button>
      </div>
    </SetupFrame>
  );
}

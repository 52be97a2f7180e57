import type { CaptureManaged, SessionView, Settings } from '../bridge/records';
import { LoginScreen } from './LoginScreen';
import OnboardingFlow from './onboarding/OnboardingFlow';
import { WelcomeScreen } from './WelcomeScreen';
import { WorkspaceChooser } from './WorkspaceChooser';

export type SetupGateName = 'chooser' | 'login' | 'welcome' | 'onboarding';

export type SetupScreensProps = {
  gate: SetupGateName;
  session: SessionView | null;
  settings: Settings;
  policy: CaptureManaged | null;
  taskMode: boolean;
  updateSettings: (patch: Partial<Settings>) => Promise<boolean>;
  selectWorkspace: (id: string) => Promise<unknown>;
  signOut: () => void;
  signOutPending: boolean;
  signOutError: string;
  requestSignIn: (requested: boolean) => void;
  signedIn: (session: SessionView) => void;
};

// The screen of the setup gate the root has reached.
export default function SetupScreens(p: SetupScreensProps) {
  switch (p.gate) {
    case 'chooser':
      return p.session ? (
        <WorkspaceChooser
          key={p.session.user_id}
          session={p.session}
          onSelect={p.selectWorkspace}
          onSignOut={p.signOut}
          signOutPending={p.signOutPending}
          signOutError={p.signOutError}
        />
      ) : null;
    case 'login':
      return <LoginScreen onLoggedIn={p.signedIn} onBack={() => p.requestSignIn(false)} />;
    case 'welcome':
      return (
        <WelcomeScreen
          onUseLocally={() => p.updateSettings({ local_only: true })}
          onSignIn={() => p.requestSignIn(true)}
        />
      );
    case 'onboarding':
      return (
        <OnboardingFlow
          settings={p.settings}
          captureManaged={p.policy}
          workspaceTracking={p.taskMode}
          onChange={p.updateSettings}
          onFinish={(consent) =>
            p.updateSettings({ onboarding_completed: true, consented: consent, capture_consent_version: 1 })
          }
        />
      );
  }
}

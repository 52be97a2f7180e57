import { lineIcon } from '../../components/icons';

export const PlayIcon = lineIcon(<path d="M8 5.5v13l10-6.5z" />);
export const StopIcon = lineIcon(<rect x="6" y="6" width="12" height="12" rx="2.5" />);
export const TrackingIcon = lineIcon(
  <>
    <circle cx="12" cy="12" r="9" />
    <circle cx="12" cy="12" r="3.5" fill="currentColor" />
  </>,
);
